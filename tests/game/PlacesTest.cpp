// Where pieces may go: the random blocks, free mode's stars and jewels, and what a tap lays on the
// snake itself.

#include <cstdlib>
#include <map>
#include <random>

#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using Places = Playing;

/// No item: the current queue tile.
constexpr int QUEUE_TILE = 0;

/// The cell of a centre, as `Game::setBoard` counts them.
std::pair<int, int> cellOf(Vec2 centre) {
    return {static_cast<int>(centre.x) / 40 - 1, (840 - static_cast<int>(centre.y)) / 40};
}

/// Where the next random block goes, from the C library's generator: the column first, within the
/// 14 left columns, then the row, from y 280 up to one row above the field.
Vec2 nextBlockCell() {
    const long column = lrand48() % 14;
    const long row = lrand48() % 15;
    return engine::pointAt(40 + 40 * static_cast<int>(column), 280 + 40 * static_cast<int>(row));
}

/// The engine's random source, as the game draws from it.
class Draws {
public:
    explicit Draws(std::uint32_t seed) : m_random(seed) {}
    int next(int lowest, int highest) {
        return std::uniform_int_distribution(lowest, highest)(m_random);
    }
    /// A star's or a jewel's cell: the column first, then the row, away from the field's edges.
    Vec2 cell() {
        const int column = next(0, 13);
        return engine::pointAt(40 * (column + 1), 160 + 40 * next(0, 15));
    }

private:
    std::mt19937 m_random;
};

TEST_F(Places, ARandomBlockFallsOnTheDrawnCellButNeverOnTheSnake) {
    // In free mode the block of an eaten star comes while the head stands on the star's cell.
    constexpr Vec2 STAR = cellCentre(2, 9);
    Lines board(BOARD_ROWS);
    board[8] = "..*";
    board[9] = "..H";

    // A seed whose first cell is the head's.
    std::uint32_t onTheHead = 1;
    for (srand48(onTheHead); nextBlockCell() != STAR; srand48(++onTheHead)) {
    }
    for (const std::uint32_t seed : {1U, 2U, 3U, onTheHead}) {
        srand48(seed);
        Vec2 expected = nextBlockCell();
        if (expected == STAR) expected = nextBlockCell();

        begin(FREE_MODE, board);
        reseed(seed);
        nextStep();
        ASSERT_EQ(head(), STAR);
        std::vector<Vec2> blocks;
        for (const Seen& block : all("block")) blocks.push_back(block.centre);
        EXPECT_THAT(blocks, ElementsAre(expected)) << seed;
        EXPECT_FALSE(shows("gameover"));
    }
}

TEST_F(Places, FreeModeDropsItsStarAndOneJewelInThreeOnCellsWithoutTileOrBlock) {
    int jewels = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        // A wall on the first cell drawn, a tile on the second: the star goes to the third.
        Draws draws(seed);
        Lines board = column("*");
        for (const char sign : {'#', '>'}) {
            const auto [column, row] = cellOf(draws.cell());
            if (board[row - 1].size() <= static_cast<std::size_t>(column)) {
                board[row - 1].resize(column + 1, '.');
            }
            board[row - 1][column] = sign;
        }
        const auto freeCell = [&board, &draws] {
            for (;;) {
                const Vec2 cell = draws.cell();
                const auto [column, row] = cellOf(cell);
                const std::string& line = board[row - 1];
                if (line.size() <= static_cast<std::size_t>(column) || line[column] == '.') {
                    return cell;
                }
            }
        };
        draws = Draws(seed);
        const Vec2 star = freeCell();
        const int jewelDraw = draws.next(1, 3);
        const std::optional<Vec2> jewel = jewelDraw == 1 ? std::optional(freeCell()) : std::nullopt;

        begin(FREE_MODE, board);
        reseed(seed);
        nextStep();
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(one("star").centre, star);
        EXPECT_THAT(takeLog(), Contains(engine::format("addJe = %d", jewelDraw)));
        if (jewel) {
            EXPECT_EQ(one("jewel").centre, *jewel);
            ++jewels;
        } else {
            EXPECT_FALSE(shows("jewel"));
        }
    }
    EXPECT_GT(jewels, 0);
    EXPECT_LT(jewels, 12);
}

TEST_F(Places, RandomTilesComeInAllFourDirectionsAlike) {
    // The six of each set-up, and one refill.
    std::map<char, int> drawn;
    constexpr int GAMES = 50;
    for (int game = 0; game < GAMES; ++game) {
        begin(FREE_MODE, column());
        for (const char code : queue()) ++drawn[code];
        tap(cellCentre(8, 8));
        wait(LAYING);
        ++drawn[queue().back()];
    }
    for (const char code : {'1', '2', '3', '4'}) {
        EXPECT_NEAR(drawn[code], GAMES * 7 / 4, GAMES * 7 / 10) << code;
    }
}

TEST_F(Places, WhatATapLaysGoesOnTheSnakesOwnCells) {
    // After one star, the head has the cell after(2) and the body after(1).
    const std::vector<std::pair<int, std::string>> layers{
        {QUEUE_TILE, "dire_"}, {ITEM_TILE_DOWN, "dire_2.png"}, {ITEM_JEWEL, "jewel.png"}};
    for (const auto& [item, piece] : layers) {
        for (const bool onTheHead : {false, true}) {
            begin(15, column("*"), item == QUEUE_TILE ? std::vector<int>{} : std::vector{item});
            nextStep();
            nextStep();
            ASSERT_THAT(at(after(1)), ElementsAre("snake_body4.png"));
            if (item != QUEUE_TILE) tap(itemSlot(1));
            const Vec2 cell = onTheHead ? head() : after(1);
            tap(cell + Vec2{-15, 15});
            wait(0.5);
            EXPECT_THAT(at(cell), Contains(testing::StartsWith(piece))) << item << onTheHead;
        }
    }
}

}  // namespace
}  // namespace tests
