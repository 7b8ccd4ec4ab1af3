/*
 * Steers the snake along a fixed route by looking at the screen again and again. The constructor
 * spells the legs out as one step per cell. `play` then cuts the route to the head, lists the
 * chores ahead and takes at most one action per look: with an item, on the pace, or with the
 * current tile. Between looks it carries over the rest of the route and whether all has been
 * eaten.
 */
#include "tests/boards/Player.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <utility>

#include "Classes/foundation/Heading.h"

using namespace game;

namespace tests {
namespace {

// A person's pace, in seconds.
constexpr double TAP_PAUSE = 0.5;
/// After a tile from the queue: long enough to see the queue come to rest.
constexpr double TILE_PAUSE = 0.8;
constexpr double IDLE_PAUSE = 0.4;

// Distances, in steps.
/// A chore that needs an item is done when it is this near. Until then the queue has the taps.
constexpr int ITEM_REACH = 4;
/// A turn this near cannot wait for the queue any longer.
constexpr int LAST_MOMENT = 2;
/// How far the faster item can carry the snake, and the shortest run that is worth it.
constexpr int SPRINT = 20;
constexpr int SHORTEST_SPRINT = 8;

/// Both in the order of `Direct`.
constexpr std::string_view LEG_LETTERS = "UDLR";
constexpr std::array TILE_ITEMS{ITEM_TILE_UP, ITEM_TILE_DOWN, ITEM_TILE_LEFT, ITEM_TILE_RIGHT};

/// Whether the current tile is the one that the item lays.
bool queueOffers(const Glance& glance, int item) {
    return glance.currentTile && TILE_ITEMS.at(*glance.currentTile) == item;
}

}  // namespace

Player::Player(Game& game, std::string_view route)
    : m_game(game), m_route{{game.one("snake_head").centre, DIRECT_UP}} {
    // "U11 R8" gives twenty steps: the head's own cell, eleven up and eight right. The letters
    // must be those of LEG_LETTERS, as the place of each there becomes its `Direct`.
    std::istringstream legs{std::string(route)};
    char letter = 0;
    int length = 0;
    while (legs >> letter >> length) {
        const auto heading = static_cast<Direct>(LEG_LETTERS.find(letter));
        const Vec2 stride = headingOf(heading).step * CELL_SIZE;
        for (int i = 0; i < length; ++i) m_route.push_back({m_route.back().cell + stride, heading});
    }
}

bool Player::play() {
    const double deadline = m_game.now() + LONGEST_GAME;
    bool ateAll = false;
    for (Glance glance(m_game.screen()); glance.head; glance = Glance(m_game.screen())) {
        if (m_game.now() > deadline) return false;
        // Stays true once a look has shown the head with no prize left and no meal under way,
        // however the game ends after that. Passing the deadline still gives false.
        ateAll = ateAll || (glance.prizes.empty() && !glance.eating);
        if (!glance.countingDown && catchUp(*glance.head)) {
            const Chores chores = choresIn(glance);
            // After an action the glance is out of date, so `continue` goes straight to a new
            // look; the action has done its own waiting. While an item runs, only the queue is
            // played.
            if (!glance.itemRunning && doChoreWithItem(glance, chores)) continue;
            if (!glance.itemRunning && changePace(glance, chores)) continue;
            if (playCurrentTile(glance, chores)) continue;
        }
        m_game.wait(IDLE_PAUSE);
    }
    return ateAll;
}

bool Player::catchUp(Vec2 head) {
    // The first match is taken, so a cell that the route crosses twice keeps its second visit. A
    // head off the route empties it for good, and `play` then idles until the game ends or time
    // runs out.
    m_route.erase(m_route.begin(), std::ranges::find(m_route, head, &Step::cell));
    return !m_route.empty();
}

bool Player::isAhead(Vec2 cell) const { return std::ranges::count(m_route, cell, &Step::cell) > 0; }

Player::Chores Player::choresIn(const Glance& glance) const {
    Chores chores;
    const auto next = m_route.begin() + 1;
    for (auto step = next; step + 1 < m_route.end(); ++step) {
        // Where the route crosses itself, the second visit is prepared after the first.
        if (std::ranges::count(next, step, step->cell, &Step::cell) > 0) continue;

        const Vec2 cell = step->cell;
        const auto stepsAway = static_cast<int>(step - m_route.begin());
        // The heading with which the snake must leave this cell. On "U1 R1" the cell above the
        // start is entered upwards and left to the right, so it needs a right tile. The route's
        // last cell has no onward heading and gets no chore.
        const Direct onward = (step + 1)->heading;
        if (glance.hasBlock(cell)) {
            chores.push_back({cell, stepsAway, ITEM_BLOCK_ERASER, true});
        } else if (const auto tile = glance.tileOn(cell)) {
            // A tile that already points onward needs nothing. A wrong one must first be erased;
            // the turn it leaves bare shows up as a chore of its own at a later look.
            if (*tile != onward) chores.push_back({cell, stepsAway, ITEM_ERASER, true});
        } else if (onward != step->heading) {
            const bool onlyByItem = glance.hasPrize(cell) || !glance.currentTile;
            chores.push_back({cell, stepsAway, TILE_ITEMS.at(onward), onlyByItem});
        }
    }
    return chores;
}

bool Player::doChoreWithItem(const Glance& glance, const Chores& chores) {
    const auto isSpare = [&](int item) {
        // Buttons that chores can't do without are held back: with two of an item and one such
        // chore, one is spare; with one of each, none is.
        const auto needed = std::ranges::count_if(
            chores, [item](const Chore& chore) { return chore.onlyByItem && chore.item == item; });
        return std::cmp_greater(glance.buttons.count(item), needed);
    };
    for (const Chore& chore : chores) {
        const bool due = chore.onlyByItem
                             ? chore.stepsAway <= ITEM_REACH
                             : chore.stepsAway <= LAST_MOMENT && !queueOffers(glance, chore.item) &&
                                   isSpare(chore.item);
        if (due && press(glance, chore.item)) {
            tap(chore.cell, TAP_PAUSE);
            return true;
        }
    }
    return false;
}

bool Player::changePace(const Glance& glance, const Chores& chores) {
    // The end of a meal would put the usual pace back.
    if (glance.eating) return false;
    // A clear run means no chore within SPRINT steps, so the trouble tested below can't arise
    // along with it.
    if (hasClearRun(glance, chores)) return press(glance, ITEM_FASTER);

    const bool inTrouble = !chores.empty() && chores.front().stepsAway <= LAST_MOMENT &&
                           !queueOffers(glance, chores.front().item);
    return inTrouble && (press(glance, ITEM_FREEZE) || press(glance, ITEM_SLOWER));
}

bool Player::playCurrentTile(const Glance& glance, const Chores& chores) {
    // Also true of an empty list, so no tile is thrown away while no turn waits for one. Without a
    // current tile every chore is marked `onlyByItem`, so past this line there is a tile to lay.
    if (std::ranges::all_of(chores, &Chore::onlyByItem)) return false;

    const auto turn = std::ranges::find_if(chores, [&glance](const Chore& chore) {
        return !chore.onlyByItem && queueOffers(glance, chore.item);
    });
    // A tile that no turn wants is dropped on a spare cell, to bring up the next in the queue.
    const std::optional<Vec2> cell = turn != chores.end() ? turn->cell : spareCell(glance);
    if (cell) tap(*cell, TILE_PAUSE);
    return cell.has_value();
}

bool Player::hasClearRun(const Glance& glance, const Chores& chores) const {
    if (!chores.empty() && chores.front().stepsAway <= SPRINT) return false;
    const auto meal = std::ranges::find_if(
        m_route, [&glance](const Step& step) { return glance.hasPrize(step.cell); });
    // With no prize on the route, this measures to the route's end. A prize 9 steps away is far
    // enough, one 8 away is not.
    return meal - m_route.begin() > SHORTEST_SPRINT;
}

std::optional<Vec2> Player::spareCell(const Glance& glance) const {
    for (int row = BOARD_ROWS; row >= 1; --row) {
        for (int column = 0; column < BOARD_COLUMNS; ++column) {
            const Vec2 cell = cellCentre(column, row);
            const bool taken =
                glance.hasBlock(cell) || glance.hasPrize(cell) || glance.tileOn(cell);
            // The route still holds the head's own cell, which rules that out too; cells she has
            // passed may serve again unless the route returns to them.
            if (!taken && !isAhead(cell)) return cell;
        }
    }
    return std::nullopt;
}

bool Player::press(const Glance& glance, int item) {
    const auto button = glance.buttons.find(item);
    if (button == glance.buttons.end()) return false;
    tap(button->second, TAP_PAUSE);
    return true;
}

void Player::tap(Vec2 point, double pause) {
    m_game.tap(point);
    m_game.wait(pause);
}

}  // namespace tests
