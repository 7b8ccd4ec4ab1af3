// Everything in which one stage differs from another, as a player meets it: one row per stage.

#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using engine::format;

/// The top row of the test's board, in the signs of `Game::setBoard`.
constexpr std::string_view TOP_ROW = "#*^v<>JAB";
// What each stage makes of that row: the honoured codes, in the signs of what they place.
constexpr std::string_view STARS = "#*";
constexpr std::string_view DOWN = "#*v";
constexpr std::string_view TILES = "#*^v<>";
constexpr std::string_view JEWELS = "#*^v<>J";
constexpr std::string_view ALL = "#*^v<>JJJ";

constexpr std::string_view RANDOM = "??????";
constexpr std::size_t FULL_QUEUE = RANDOM.size();
constexpr const char* USUAL = "14.jpg";

/// What the eat that reaches the target brings.
enum Outcome { CLEAR_SCREEN, RESULT_POPUP, NO_TARGET };

struct StageRow {
    int stage;
    /// Eats beyond this many reach the target.
    int target;
    Outcome outcome;
    std::vector<int> items;
    /// The queue's codes from the current tile on; a question mark is drawn at random.
    std::string_view queue;
    const char* background;
    int story;
    int skin;
    std::string_view topRow;
    bool blocks;
    bool musicStops;
    bool starHits;
    bool fixedSlower;
};

// clang-format off
const std::vector<StageRow> STAGES{
    // Stage, target, outcome, item buttons, queue, background, story picture, snake skin, what the
    // top row places, random blocks, music stopped at the end, a hit sound on a star, the slower
    // item's fixed form.
    {0,  -1, NO_TARGET,    {},                  RANDOM,   USUAL,    26, 4, TILES,  false, true,  false, false},
    {1,  0,  CLEAR_SCREEN, {},                  "42",     USUAL,    1,  1, STARS,  false, false, true,  false},
    {2,  1,  CLEAR_SCREEN, {},                  "4321",   USUAL,    2,  2, STARS,  false, true,  true,  false},
    {3,  2,  CLEAR_SCREEN, {5},                 "33324?", USUAL,    3,  2, DOWN,   false, true,  true,  true},
    {4,  4,  CLEAR_SCREEN, {3, 2, 7},           RANDOM,   USUAL,    4,  4, TILES,  false, false, false, false},
    {5,  14, CLEAR_SCREEN, {6, 6, 6, 9},        RANDOM,   USUAL,    5,  4, TILES,  false, false, false, false},
    {6,  16, CLEAR_SCREEN, {8, 8, 8, 8, 8},     RANDOM,   USUAL,    6,  4, TILES,  false, false, false, false},
    {7,  3,  CLEAR_SCREEN, {3, 2, 1, 2, 3},     RANDOM,   USUAL,    7,  4, TILES,  false, false, false, false},
    {8,  1,  CLEAR_SCREEN, {7, 7},              "",       USUAL,    8,  4, TILES,  false, false, false, false},
    {9,  3,  CLEAR_SCREEN, {1, 2, 3, 4, 1},     "",       USUAL,    9,  4, TILES,  false, false, false, false},
    {10, 4,  CLEAR_SCREEN, {7, 7, 7, 7, 7},     "",       USUAL,    10, 4, TILES,  false, false, false, false},
    {11, 4,  CLEAR_SCREEN, {1, 2, 4, 5, 6},     RANDOM,   USUAL,    11, 4, JEWELS, false, false, false, false},
    {12, 0,  CLEAR_SCREEN, {5, 5, 5},           RANDOM,   USUAL,    12, 4, JEWELS, false, false, false, false},
    {13, 0,  CLEAR_SCREEN, {5, 6, 7, 8, 9},     RANDOM,   USUAL,    13, 4, JEWELS, false, false, false, false},
    {14, 7,  CLEAR_SCREEN, {},                  RANDOM,   "15.jpg", 14, 4, JEWELS, false, false, false, false},
    {15, 3,  RESULT_POPUP, {},                  RANDOM,   USUAL,    15, 4, JEWELS, false, false, false, false},
    {16, 4,  RESULT_POPUP, {},                  RANDOM,   USUAL,    16, 4, JEWELS, false, false, false, false},
    {17, 7,  RESULT_POPUP, {},                  RANDOM,   USUAL,    17, 4, JEWELS, true,  false, false, false},
    {18, 3,  RESULT_POPUP, {},                  RANDOM,   USUAL,    18, 4, ALL,    false, false, false, false},
    {19, 3,  RESULT_POPUP, {11},                RANDOM,   USUAL,    19, 4, ALL,    false, false, false, false},
    {20, 4,  RESULT_POPUP, {8, 11, 11, 11, 11}, "1234??", USUAL,    20, 4, ALL,    false, false, false, false},
    {21, 10, RESULT_POPUP, {11, 11, 11, 11},    RANDOM,   USUAL,    21, 4, ALL,    false, false, false, false},
    {22, 3,  RESULT_POPUP, {1, 2, 3, 4, 5},     RANDOM,   USUAL,    22, 4, ALL,    false, false, false, false},
    {23, 6,  RESULT_POPUP, {7, 7, 7, 7, 11},    RANDOM,   USUAL,    23, 4, ALL,    false, false, false, false},
    {24, 1,  RESULT_POPUP, {7, 11, 11, 11, 11}, RANDOM,   USUAL,    24, 4, ALL,    false, false, false, false},
    {25, 5,  RESULT_POPUP, {5, 7, 7, 8, 8},     "",       USUAL,    25, 4, ALL,    false, false, false, false},
    {26, 2,  RESULT_POPUP, {7, 11},             "",       USUAL,    26, 4, ALL,    false, false, false, false},
};
// clang-format on

std::string pictureOf(char sign) {
    switch (sign) {
        case '#': return "field1.png";
        case '*': return "star.png";
        case 'J': return "jewel.png";
        default:
            return format("dire_%d.png", static_cast<int>(std::string_view("^v<>").find(sign)) + 1);
    }
}

class StageRows : public Playing {
protected:
    Lines topRow() {
        std::vector<Seen> row = screen();
        std::erase_if(row, [](const Seen& thing) { return thing.centre.y != cellCentre(0, 1).y; });
        std::ranges::sort(row, {}, [](const Seen& thing) { return thing.centre.x; });
        Lines found;
        for (const Seen& thing : row) found.push_back(thing.name);
        return found;
    }

    Lines itemButtons() {
        Lines found;
        for (int slot = 1; slot <= MAX_ITEM_SLOTS; ++slot) {
            for (const std::string& name : at(itemSlot(slot))) found.push_back(name);
        }
        return found;
    }

    /// Up to the countdown's end, then a laid tile, then the end in a wall.
    void playTheLookAndTheEnd(const StageRow& row) {
        store.setInt("nowStage", LAST_STAGE + 1);
        Lines board = column(".#");
        board.front() = TOP_ROW;
        setBoard(row.stage, board);
        openStage(row.stage);
        EXPECT_EQ(stored("nowStage"), row.stage == FREE_MODE ? LAST_STAGE + 1 : row.stage);
        EXPECT_EQ(screen().back().name, format("story%d.png", row.story));
        EXPECT_TRUE(shows(row.background));
        EXPECT_FALSE(shows(row.background == std::string(USUAL) ? "15.jpg" : USUAL));
        EXPECT_THAT(names("snake_head"), ElementsAre(format("snake_head%d.png", row.skin)));

        Lines placed;
        for (const char sign : row.topRow) placed.push_back(pictureOf(sign));
        EXPECT_EQ(topRow(), placed);

        Lines buttons;
        for (const int item : row.items) buttons.push_back(format("b_item%d_3.png", item));
        EXPECT_EQ(itemButtons(), buttons);

        const std::string queued = queue();
        ASSERT_EQ(queued.size(), row.queue.size());
        for (std::size_t slot = 0; slot < queued.size(); ++slot) {
            if (row.queue[slot] != '?') {
                EXPECT_EQ(queued[slot], row.queue[slot]) << slot;
            }
        }

        wait(COUNTDOWN);
        const Vec2 cell = cellCentre(8, 8);
        tap(cell);
        wait(LAYING);
        const std::string left = queue();
        if (queued.empty()) {
            EXPECT_THAT(at(cell), IsEmpty());
            EXPECT_EQ(left, "");
        } else {
            EXPECT_THAT(at(cell), Contains(format("dire_%c.png", queued.front())));
            EXPECT_EQ(left.substr(0, queued.size() - 1), queued.substr(1));
            EXPECT_EQ(left.size(), row.queue.size() == FULL_QUEUE ? FULL_QUEUE : queued.size() - 1);
        }

        takeSounds();
        store.setInt("stage_money", -1);
        const std::size_t posts = http.sent.size();
        wait(2 * STEP);
        Lines sounds = takeSounds();
        sounds.resize(std::min<std::size_t>(sounds.size(), 2));
        EXPECT_THAT(sounds, ElementsAre("gameover", row.musicStops ? "music off" : "itemonfield"));
        // Free mode cuts to its own end, which posts the points; a stage opens its popup.
        const bool freeMode = row.outcome == NO_TARGET;
        EXPECT_EQ(shows("b_playfield"), !freeMode);
        EXPECT_EQ(http.sent.size(), posts + (freeMode ? 1 : 0));
        EXPECT_EQ(stored("stage_money"), freeMode ? -1 : 0);
    }

    /// Five steps and a half on an empty column, then a star.
    void playTheBlocksAndAStar(const StageRow& row) {
        setBoard(row.stage, column(".....*"));
        openStage(row.stage);
        wait(COUNTDOWN + 4.9);
        EXPECT_FALSE(shows("block"));
        wait(0.2);
        EXPECT_EQ(all("block").size(), row.blocks ? 1 : 0);

        takeSounds();
        nextStep();
        EXPECT_EQ(head(), after(6));
        EXPECT_THAT(names("snake_body"), ElementsAre(format("snake_body%d.png", row.skin)));
        // Free mode brings a new star and a block for each star eaten.
        const bool freeMode = row.outcome == NO_TARGET;
        EXPECT_EQ(all("star").size(), freeMode ? 1 : 0);
        EXPECT_EQ(all("block").size(), (row.blocks ? 1 : 0) + (freeMode ? 1 : 0));
        if (row.starHits) {
            EXPECT_THAT(takeSounds(), ElementsAre("getastar", "getanitem"));
        } else {
            EXPECT_THAT(takeSounds(), ElementsAre("getastar"));
        }
    }

    /// Stars in a row, up to the one that reaches the target, or all of them.
    void playToTheTarget(const StageRow& row) {
        Lines board(BOARD_ROWS, "..............*");
        board.back().back() = 'H';
        begin(row.stage, board);
        const int eats = row.outcome == NO_TARGET ? BOARD_ROWS - 1 : row.target + 1;
        for (int step = 0; step < eats; ++step) nextStep();
        wait(STAR_PAUSE + STEP - 0.1);
        takeSounds();
        EXPECT_FALSE(shows("gameover") || shows("levelclear"));
        wait(0.2);
        // The step after the last star leaves the field; stage 6 is cleared all the same.
        EXPECT_THAT(takeSounds(),
                    Contains(row.outcome == CLEAR_SCREEN ? "levelclear" : "gameover"));
        EXPECT_EQ(stored(format("stage_point_%d", row.stage)), row.outcome == CLEAR_SCREEN ? 1 : 0);
    }

    /// The slower item, given by the player, in its place and at its pace.
    void playTheSlowerItem(const StageRow& row) {
        constexpr Vec2 FIXED_PLACE{560, 972};
        setBoard(row.stage, column());
        openStage(row.stage, {ITEM_SLOWER});
        wait(COUNTDOWN);
        tap(itemSlot(1));
        if (row.fixedSlower) {
            EXPECT_THAT(at(FIXED_PLACE), ElementsAre("effect_item5.png", "num5.png"));
            EXPECT_THAT(at(itemSlot(1)), ElementsAre("b_item5_3.png"));
            EXPECT_TRUE(shows("effect_slower_1") && !shows("effect_item5_"));
        } else {
            EXPECT_THAT(at(FIXED_PLACE), IsEmpty());
            EXPECT_THAT(at(itemSlot(1)),
                        ElementsAre("b_item5_3.png", "effect_item5.png", "num5.png"));
            EXPECT_TRUE(shows("effect_item5_1") && !shows("effect_slower_"));
        }
        for (const double wait : {2.7, 2.7, 0.6 + STEP, STEP}) EXPECT_THAT(nextStep(), about(wait));
        EXPECT_FALSE(shows("effect_item5") || shows("effect_slower"));
    }
};

TEST_F(StageRows, EachStageHasItsOwnTargetLookQueueItemsSoundsAndExtras) {
    for (const StageRow& row : STAGES) {
        SCOPED_TRACE("stage " + std::to_string(row.stage));
        playTheLookAndTheEnd(row);
        playTheBlocksAndAStar(row);
        playToTheTarget(row);
        // Stages 1 and 2 give no items.
        if (row.stage != 1 && row.stage != 2) playTheSlowerItem(row);
    }
}

}  // namespace
}  // namespace tests
