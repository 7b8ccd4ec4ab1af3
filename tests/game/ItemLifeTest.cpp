// The whole life of each item: armed with its marks, one at a time, used up by its tap or its
// time, and the pace of the game given back at its end, also while an eat animation plays.

#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using engine::format;

/// A board with walls, tiles and a star out of the snake's way. She turns right at the top.
class ItemLife : public Playing {
protected:
    static constexpr Vec2 WALL = cellCentre(3, 5);
    static constexpr Vec2 OTHER_WALL = cellCentre(4, 5);
    static constexpr Vec2 TILE = cellCentre(5, 5);
    static constexpr Vec2 OTHER_TILE = cellCentre(6, 5);
    static constexpr Vec2 FREE_CELL = cellCentre(8, 8);

    void use(int item, const std::string& above = "") {
        Lines board = column(above);
        board.front() = ">";
        board[4] = "...##>>*";
        startItem(item, board);
    }
};

struct ItemMarks {
    int item;
    /// 0 for an item without a time limit.
    int seconds;
    /// The looping indicator: the stem of its frames, how many and how long each shows.
    const char* indicator;
    int frames;
    double frameTime;
};

TEST_F(ItemLife, EachItemShowsItsMarksCountsDownASecondADigitAndEndsAlone) {
    const std::vector<ItemMarks> items{
        {1, 0, "effect_b_", 17, 0.1},      {2, 0, "effect_b_", 17, 0.1},
        {3, 0, "effect_b_", 17, 0.1},      {4, 0, "effect_b_", 17, 0.1},
        {5, 6, "effect_item5_", 9, 0.5},   {6, 6, "effect_item5_", 9, 0.5},
        {7, 6, "effect_b_", 17, 0.1},      {8, 6, "effect_item8_", 2, 1.0},
        {9, 10, "effect_b_", 17, 0.1},     {10, 10, "effect_icon10_", 15, 0.1},
        {11, 6, "effect_icon11_", 10, 0.1}};
    for (const ItemMarks& marks : items) {
        SCOPED_TRACE("item " + std::to_string(marks.item));
        const bool speed = marks.item == ITEM_SLOWER || marks.item == ITEM_FASTER;
        const auto indicatorAt = [&](double seconds) {
            const int frame = static_cast<int>(seconds / marks.frameTime) % marks.frames + 1;
            return format("%s%d.png", marks.indicator, frame);
        };
        // Back to front: the button, a speed item's turning icon, the digit, the indicator.
        const auto slotAt = [&](double seconds) {
            Lines seen{format("b_item%d_3.png", marks.item)};
            if (speed) seen.push_back(format("effect_item%d.png", marks.item));
            if (marks.seconds > 0) {
                seen.push_back(format("num%d.png", marks.seconds - 1 - static_cast<int>(seconds)));
            }
            if (!speed) seen.push_back(indicatorAt(seconds));
            return seen;
        };

        use(marks.item);
        tap(itemSlot(2));
        EXPECT_THAT(at(itemSlot(2)), ElementsAre("b_item8_3.png"));
        const double pressed = now();
        const int lasts = marks.seconds > 0 ? marks.seconds : 12;
        for (double seconds = 0.55; seconds < lasts; seconds += 1) {
            wait(pressed + seconds - now());
            EXPECT_EQ(at(itemSlot(1)), slotAt(seconds)) << seconds;
            if (speed) {
                EXPECT_THAT(names("effect_item5_"), ElementsAre(indicatorAt(seconds)));
            }
        }

        wait(pressed + lasts + 0.05 - now());
        if (marks.seconds == 0) {
            EXPECT_EQ(at(itemSlot(1)).size(), 2);
            tap(itemSlot(2));
            EXPECT_THAT(at(itemSlot(2)), ElementsAre("b_item8_3.png"));
        } else {
            EXPECT_THAT(at(itemSlot(1)), IsEmpty());
            EXPECT_FALSE(shows(marks.indicator));
            expectFreezeStarts();
        }
    }
}

TEST_F(ItemLife, AnItemThatWaitsForATapIsUsedUpByIt) {
    // After its tap, a tap on the second tile or wall is a plain one, which the queue refuses.
    const std::vector<std::tuple<int, Vec2, Vec2>> cases{
        {ITEM_TILE_LEFT, FREE_CELL, OTHER_TILE},  {ITEM_TILE_UP, FREE_CELL, OTHER_TILE},
        {ITEM_TILE_RIGHT, FREE_CELL, OTHER_TILE}, {ITEM_TILE_DOWN, FREE_CELL, OTHER_TILE},
        {ITEM_ERASER, TILE, OTHER_TILE},          {ITEM_JEWEL, FREE_CELL, OTHER_TILE},
        {ITEM_BLOCK_ERASER, WALL, OTHER_WALL}};
    for (const auto& [item, target, plain] : cases) {
        SCOPED_TRACE("item " + std::to_string(item));
        use(item);
        wait(1);
        const Lines before = at(plain);
        tap(target);
        EXPECT_THAT(at(itemSlot(1)), IsEmpty());
        EXPECT_FALSE(shows("effect_b_") || shows("effect_icon"));
        tap(plain);
        EXPECT_TRUE(shows("alert"));
        EXPECT_EQ(at(plain), before);
        wait(1);
        expectFreezeStarts();
    }
}

TEST_F(ItemLife, AnItemTestsItsPlaceWhereTheTapWasAndLaysOnTheTapsCell) {
    // The right edge of a wall's box lies in the next cell, which is free.
    constexpr Vec2 WALL_EDGE = cellCentre(3, 8) + Vec2{20, 0};
    constexpr Vec2 NEXT_CELL = cellCentre(4, 8);
    Lines board = column();
    board[7] = "...#";
    for (const int item : {ITEM_TILE_LEFT, ITEM_JEWEL}) {
        startItem(item, board);
        takeSounds();
        tap(WALL_EDGE);
        EXPECT_THAT(at(NEXT_CELL), IsEmpty()) << item;
        EXPECT_THAT(takeSounds(), IsEmpty()) << item;
        tap(WALL_EDGE + Vec2{1, 0});
        EXPECT_THAT(at(NEXT_CELL), Contains(item == ITEM_JEWEL ? "jewel.png" : "dire_3.png"));
    }
}

TEST_F(ItemLife, WhatAnItemLaysIsAPieceLikeAnyOther) {
    // The snake walks up column 7 and meets the piece with her second step.
    Lines board(BOARD_ROWS);
    board.back() = ".......H";
    const Vec2 piece = cellCentre(7, 16);
    const std::vector<std::pair<int, Vec2>> turns{{ITEM_TILE_LEFT, cellCentre(6, 16)},
                                                  {ITEM_TILE_UP, cellCentre(7, 15)},
                                                  {ITEM_TILE_RIGHT, cellCentre(8, 16)},
                                                  {ITEM_TILE_DOWN, cellCentre(7, 17)}};
    for (const auto& [item, next] : turns) {
        startItem(item, board);
        tap(piece);
        for (int step = 0; step < 3; ++step) nextStep();
        EXPECT_EQ(head(), next) << item;
    }

    // A laid jewel pays its bonus, and holds the snake until its eat counts.
    startItem(ITEM_JEWEL, board);
    tap(piece);
    nextStep();
    nextStep();
    EXPECT_NE(points(), "00000");
    EXPECT_THAT(nextStep(), about(JEWEL_PAUSE + STEP));
}

TEST_F(ItemLife, AnEraserTakesTheFirstOfTwoPiecesThatMeetAtTheTap) {
    // The two neighbours share the edge between them.
    for (const auto& [item, first, second] :
         {std::tuple(ITEM_ERASER, TILE, OTHER_TILE), {ITEM_BLOCK_ERASER, WALL, OTHER_WALL}}) {
        use(item);
        const Lines before = at(second);
        tap((first + second) * 0.5F);
        EXPECT_THAT(at(first), IsEmpty()) << item;
        EXPECT_THAT(at(second), Contains(before.front())) << item;
        EXPECT_THAT(at(itemSlot(1)), IsEmpty()) << item;
    }
}

TEST_F(ItemLife, ASpeedItemSetsItsPaceFromThePressOn) {
    for (const auto& [item, interval] : {std::pair(ITEM_SLOWER, 2.7), {ITEM_FASTER, 0.3}}) {
        begin(15, column(), {item});
        wait(0.5);
        tap(itemSlot(1));
        EXPECT_THAT(nextStep(), about(interval)) << item;
    }
}

TEST_F(ItemLife, ASpeedItemThatEndsWhileTheSnakeEatsGivesThePaceBackFromItsEnd) {
    // The second slow step eats the star, 5.4 s after the press; the item ends 0.6 s later.
    use(ITEM_SLOWER, ".*");
    for (const double wait : {2.7, 2.7, 0.6 + STEP, STEP}) EXPECT_THAT(nextStep(), about(wait));
}

TEST_F(ItemLife, AFreezeThatEndsWhileTheSnakeStepsAgainKeepsItsRhythm) {
    // The end of the eat animation sets the snake going under the freeze, and its end is no
    // new start.
    begin(15, column("*"), {ITEM_FREEZE});
    nextStep();
    wait(0.1);
    tap(itemSlot(1));
    EXPECT_THAT(nextStep(), about(STAR_PAUSE - 0.1 + STEP));
    for (int step = 0; step < 6; ++step) EXPECT_THAT(nextStep(), about(STEP)) << step;
    EXPECT_FALSE(shows("effect_item8"));
}

TEST_F(ItemLife, DoublePointsDoubleAJewelsBonusToo) {
    std::vector<int> paid;
    for (const bool doubled : {false, true}) {
        begin(15, column("J"), {ITEM_DOUBLE_SCORE});
        if (doubled) tap(itemSlot(1));
        reseed(1);
        nextStep();
        paid.push_back(std::stoi(points()));
    }
    EXPECT_GT(paid.front(), 0);
    EXPECT_EQ(paid.back(), 2 * paid.front());
}

TEST_F(ItemLife, JewelItemsFillTheFreeSlotsInTheOrderEatenAndEachButtonIsItsOwn) {
    begin(26, column("ABAB"));
    for (int step = 0; step < 4; ++step) EXPECT_THAT(nextStep(), about(STEP));
    const std::vector<std::pair<int, std::string>> slots{{1, "b_item7_3.png"},
                                                         {2, "b_item11_3.png"},
                                                         {3, "b_item10_3.png"},
                                                         {4, "b_item11_3.png"},
                                                         {5, "b_item10_3.png"}};
    for (const auto& [slot, button] : slots) EXPECT_THAT(at(itemSlot(slot)), ElementsAre(button));
    EXPECT_EQ(all("b_item").size(), 5);

    tap(itemSlot(4));
    EXPECT_THAT(at(itemSlot(4)), Contains("effect_icon11_1.png"));
    wait(6.1);
    for (const auto& [slot, button] : slots) {
        EXPECT_EQ(at(itemSlot(slot)), slot == 4 ? Lines{} : Lines{button}) << slot;
    }
}

}  // namespace
}  // namespace tests
