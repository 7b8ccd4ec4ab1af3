#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/foundation/Codes.h"
#include "tests/support/Game.h"

namespace tests {

using engine::TouchEventType;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr double COUNTDOWN = 4.0;
constexpr double STEP = 0.9;
constexpr double STAR_PAUSE = 0.72;
constexpr double JEWEL_PAUSE = 1.04;
/// A full queue's flight and shift.
constexpr double LAYING = 0.7;

/// A board with the head in the bottom row of column 0, and `above` over it from the nearest on.
inline Lines column(const std::string& above = "") {
    Lines rows(game::BOARD_ROWS);
    rows.back() = "H";
    for (std::size_t i = 0; i < above.size(); ++i) rows[rows.size() - 2 - i] = above[i];
    return rows;
}

/// The cell of column 0 that the head of such a board reaches with this many steps.
constexpr Vec2 after(int steps) { return cellCentre(0, game::BOARD_ROWS - steps); }

/// Where the queue's current tile stands.
constexpr Vec2 CURRENT_TILE{61, 1007};

constexpr Vec2 itemSlot(int slot) { return engine::pointAt(568 - 70 * (slot - 1), 944); }

/// A test that plays on boards of its own.
class Playing : public testing::Test, public Game {
protected:
    /// Returns as the countdown ends, with the record of sounds and the log emptied.
    void begin(int stage, const Lines& board, const std::vector<int>& items = {}) {
        setBoard(stage, board);
        openStage(stage, items);
        wait(COUNTDOWN);
        takeSounds();
        takeLog();
    }

    /// Starts the item of slot 1 on stage 15. A freeze waits in slot 2, to be refused or to start.
    void startItem(int item, const Lines& board) {
        begin(15, board, {item, game::ITEM_FREEZE});
        tap(itemSlot(1));
    }

    /// Presses slot 2, and sees the freeze start there.
    void expectFreezeStarts() {
        tap(itemSlot(2));
        EXPECT_THAT(at(itemSlot(2)),
                    ElementsAre("b_item8_3.png", "num5.png", "effect_item8_1.png"));
    }

    Vec2 head() { return one("snake_head").centre; }

    /// Waits for the head to move, and gives the seconds that took.
    double nextStep() {
        const double start = now();
        for (const Vec2 from = head(); head() == from && now() - start < 20;) wait(FRAME);
        return now() - start;
    }

    /// Waits until the screen shows this.
    void waitFor(std::string_view name) {
        for (const double start = now(); !shows(name) && now() - start < 120;) wait(0.1);
        EXPECT_TRUE(shows(name)) << name;
    }

    Lines names(std::string_view prefix) {
        Lines found;
        for (const Seen& thing : all(prefix)) found.push_back(thing.name);
        return found;
    }

    /// The queue's tile codes from the left, each checked for the place and the look of its slot.
    std::string queue() {
        std::vector<Seen> tiles = all("dire_");
        std::erase_if(tiles, [](const Seen& tile) { return tile.centre.y < 1000; });
        std::ranges::sort(tiles, {}, [](const Seen& tile) { return tile.centre.x; });
        std::string codes;
        for (const Seen& tile : tiles) {
            const bool current = codes.empty();
            EXPECT_EQ(tile.centre,
                      current ? CURRENT_TILE : engine::pointAt(78 + 70 * std::ssize(codes), 1016));
            EXPECT_EQ(tile.scale, current ? 1.85F : 1.4F);
            EXPECT_EQ(tile.opacity, current ? 255 : 128);
            codes += tile.name.at(5);
        }
        return codes;
    }

    /// The five digits of the score bar.
    std::string points() {
        std::string digits;
        for (int x = 430; x <= 550; x += 30) digits += at(engine::pointAt(x, 1111)).at(0).at(3);
        return digits;
    }
};

inline auto about(double seconds) { return testing::DoubleNear(seconds, 1.5 * FRAME); }

}  // namespace tests
