/*
 * Builds the local server's pages as HTML. A page function turns its data into template values,
 * joins repeated rows or items into one Html, and hands the outcome to framed, which puts the
 * title and stylesheet around it. The two score pages share scoreRow and vacantRows, so a game
 * looks alike on both. showsPicture draws on the same picture names as the pages, and the site
 * asks it before sending a file. Nothing here keeps state between calls.
 */
#include "desktop/server/Pages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "Classes/foundation/ItemFacts.h"
#include "PageFiles.h"

namespace desktop::pages {
namespace {

/// What the guide says of an item beside the game's own facts.
struct GuideItem {
    int number;
    /// Followed by how long it lasts.
    std::string_view effect;
};

// The game's count sets the size: an entry too many does not compile, but a missing one is filled
// in with number 0 and no effect, and guide would list it as an item.
constexpr std::array<GuideItem, game::ITEM_COUNT> ITEMS{{
    {game::ITEM_TILE_LEFT, "Your next tap lays a left arrow, even on a star"},
    {game::ITEM_TILE_UP, "Your next tap lays an up arrow, even on a star"},
    {game::ITEM_TILE_RIGHT, "Your next tap lays a right arrow, even on a star"},
    {game::ITEM_TILE_DOWN, "Your next tap lays a down arrow, even on a star"},
    {game::ITEM_SLOWER, "A third of her pace"},
    {game::ITEM_FASTER, "Three times her pace"},
    {game::ITEM_ERASER, "Taps remove arrows"},
    {game::ITEM_FREEZE, "She stands still"},
    {game::ITEM_DOUBLE_SCORE, "Stars and jewels pay twice"},
    {game::ITEM_JEWEL, "Taps lay jewels on free cells"},
    {game::ITEM_BLOCK_ERASER, "Taps remove blocks"},
}};

// The times come from the game's facts, so a change there reaches the guide by itself. An item
// with neither seconds nor a meal to end it gets only a full stop, as in "Taps remove arrows."
std::string effectOf(const GuideItem& item) {
    const game::ItemFacts& facts = game::factsOf(item.number);
    std::string text(item.effect);
    if (facts.seconds > 0) text += ", for " + std::to_string(facts.seconds) + " seconds";
    if (facts.endsAtAMeal) text += " or until she next eats";
    return text + ".";
}

constexpr std::string_view PORTRAIT = "icon.png";
constexpr std::string_view FIREWORKS = "levelclear_5.png";
/// The pictures that the templates name.
constexpr std::array<std::string_view, 3> ILLUSTRATIONS{PORTRAIT, FIREWORKS, "story_5.png"};
constexpr std::array<std::string_view, 3> MEDALS{"gold", "silver", "bronze"};

// Both guide and showsPicture use this, so the name on the page is the one that is served: item 3
// gives b_item3_2.png.
std::string pictureOf(const GuideItem& item) {
    return "b_item" + std::to_string(item.number) + "_2.png";
}

/// With commas between the thousands.
Html number(std::int64_t value) {
    constexpr int GROUP = 3;
    std::string text = std::to_string(value);
    const int firstDigit = value < 0 ? 1 : 0;
    // Works from the right, so a comma put in does not shift the places still to come: 1234567
    // takes commas at 4 and then 1, giving 1,234,567. A minus sign is not counted as a digit, so
    // -123456 becomes -123,456 with no comma after the sign.
    for (int at = static_cast<int>(text.size()) - GROUP; at > firstDigit; at -= GROUP) {
        text.insert(at, 1, ',');
    }
    return Html(text);
}

Html date(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 64> text{};
    // strftime returns the length it wrote, or 0 if the text does not fit, which leaves the date
    // empty.
    return Html({text.data(), std::strftime(text.data(), text.size(), "%e %b %Y", &local)});
}

Html medal(int rank) {
    // Rank 1 is index 0. A rank of 0 wraps round to a huge index, so it gets no medal, just like
    // rank 4.
    const auto index = static_cast<std::size_t>(rank - 1);
    return Html(index < MEDALS.size() ? MEDALS[index] : "");
}

Html scoreRow(const Score& score, bool isThisGame) {
    return Html::fill(SCORE_ROW_HTML,
                      {{"mark", Html(isThisGame ? "mine" : "")},
                       {"medal", medal(score.rank)},
                       {"rank", number(score.rank)},
                       {"when", isThisGame ? Html("This game") : date(score.playedAt)},
                       {"points", number(score.points)}});
}

/// The medals that nobody has won yet.
Html vacantRows(std::size_t gameCount) {
    Html rows;
    // Counts rows and not ranks: after one game, silver and bronze are vacant; after two that tie
    // for first, only bronze is. From three games on there is nothing to add.
    for (auto rank = static_cast<int>(gameCount) + 1; rank <= std::ssize(MEDALS); ++rank) {
        rows += Html::fill(VACANT_ROW_HTML, {{"medal", medal(rank)}, {"rank", number(rank)}});
    }
    return rows;
}

Html framed(std::string_view title, const Html& content) {
    return Html::fill(
        FRAME_HTML,
        {{"title", Html(title)}, {"style", Html::fill(STYLE_CSS)}, {"content", content}});
}

}  // namespace

Html home() { return framed("Welcome", Html::fill(HOME_HTML)); }

Html store() { return framed("Full version", Html::fill(STORE_HTML)); }

Html guide() {
    Html items;
    for (const GuideItem& item : ITEMS) {
        const game::ItemFacts& facts = game::factsOf(item.number);
        items += Html::fill(GUIDE_ITEM_HTML, {{"picture", Html(pictureOf(item))},
                                              {"name", Html(facts.name)},
                                              {"effect", Html(effectOf(item))},
                                              {"price", number(facts.price)}});
    }
    return framed("How to play", Html::fill(GUIDE_HTML, {{"items", items}}));
}

Html scoreList(std::span<const Score> best) {
    Html rows;
    for (const Score& score : best) rows += scoreRow(score, false);
    rows += vacantRows(best.size());
    return framed("Best scores",
                  Html::fill(best.empty() ? NO_SCORES_HTML : SCORE_LIST_HTML, {{"rows", rows}}));
}

Html result(const Score& game, int gameCount, std::span<const Score> leaders) {
    Html rows;
    for (const Score& score : leaders) rows += scoreRow(score, score.id == game.id);
    // A game outside the leaders gets its own row below them, so a player ranked seventh sees
    // three leaders and then row 7. Games are matched by id, since equal points do not make them
    // the same game.
    if (std::ranges::find(leaders, game.id, &Score::id) == leaders.end()) {
        rows += scoreRow(game, true);
    }
    rows += vacantRows(leaders.size());
    // A first game of no points ranks first too, but it is no record.
    const bool isBest = game.rank == 1 && game.points > 0;
    return framed("Your score",
                  Html::fill(RESULT_HTML, {{"heading", Html(isBest ? "Top score!" : "Your score")},
                                           {"picture", Html(isBest ? FIREWORKS : PORTRAIT)},
                                           {"look", Html(isBest ? "" : "portrait")},
                                           {"points", number(game.points)},
                                           {"rank", number(game.rank)},
                                           {"games", number(gameCount)},
                                           {"rows", rows}}));
}

Html notice(std::string_view heading, std::string_view text) {
    return framed(heading,
                  Html::fill(NOTICE_HTML, {{"heading", Html(heading)}, {"text", Html(text)}}));
}

// Whole names are compared, and none of those listed has a folder in it, so a name with a path
// never matches.
bool showsPicture(std::string_view name) {
    return std::ranges::count(ILLUSTRATIONS, name) > 0 ||
           std::ranges::any_of(ITEMS,
                               [name](const GuideItem& item) { return pictureOf(item) == name; });
}

}  // namespace desktop::pages
