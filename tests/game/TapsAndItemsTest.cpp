/*
 * Checks what a tap on the field does, first plain and then with an item in use. A plain tap lays
 * the current tile or is refused with a shake, and input is shut until that is over, which
 * secondsDeaf measures. The item tests start one item beside a second, act, and let expectItemOver
 * confirm that the first is gone and the second runs its full time.
 */
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;

constexpr Vec2 FREE_CELL = cellCentre(8, 8);

class Taps : public Playing {
protected:
    double secondsDeaf() {
        // Call this straight after the tap, as time counts from here. The bound of five seconds
        // makes a screen that never listens again fail the comparison instead of hanging the test.
        const double start = now();
        while (!takesInput() && now() - start < 5) wait(FRAME);
        return now() - start;
    }
};

/// A board with a wall, a tile and a star that the snake does not meet.
class Items : public Taps {
protected:
    static constexpr Vec2 WALL = cellCentre(3, 1);
    static constexpr Vec2 TILE = cellCentre(5, 1);
    static constexpr Vec2 STAR = cellCentre(7, 1);

    /// Starts the first item. A second is there to be refused, and to stay.
    void use(int item, const std::string& above = "") {
        // `above` holds the cells in front of her, nearest first. The top row is then overwritten,
        // and its columns 3, 5 and 7 must agree with WALL, TILE and STAR.
        Lines board = column(above);
        board.front() = "...#.>.*";
        startItem(item, board);
    }

    void expectItemOver() {
        EXPECT_THAT(at(itemSlot(1)), IsEmpty());
        expectFreezeStarts();
        // The first item's time-out must not come late and end the second.
        wait(5.9);
        EXPECT_THAT(at(itemSlot(2)), Contains("num0.png"));
    }
};

TEST_F(Taps, LayTheCurrentTileAndTheQueueMovesUpAndRefills) {
    begin(3, column());
    const std::string before = queue();
    EXPECT_EQ(before.substr(0, 5), "33324");

    // A cell reaches 20 points each way, so this tap still counts for FREE_CELL. The next one
    // comes while the tile is being laid and is lost: one sound, and no tile in its cell.
    tap(FREE_CELL + Vec2{-19, 19});
    tap(cellCentre(2, 2));
    EXPECT_THAT(takeSounds(), ElementsAre("itemonfield"));
    EXPECT_THAT(secondsDeaf(), about(LAYING));
    EXPECT_THAT(at(FREE_CELL), Contains("dire_3.png"));
    EXPECT_THAT(at(cellCentre(2, 2)), IsEmpty());

    const std::string now = queue();
    EXPECT_EQ(now.substr(0, 5), before.substr(1));
    EXPECT_THAT(takeLog(), Contains(std::string("dir = dire_") + now.at(5) + ".png"));
}

TEST_F(Taps, AShortQueueRunsOut) {
    begin(2, column());
    // Input is shut for 0.2 s plus 0.1 s for each tile left in the queue: three left give 0.5,
    // none gives 0.2.
    const std::vector<std::pair<double, std::string>> layings{
        {0.5, "321"}, {0.4, "21"}, {0.3, "1"}, {0.2, ""}};
    int column = 2;
    for (const auto& [deaf, left] : layings) {
        tap(cellCentre(column++, 2));
        EXPECT_THAT(secondsDeaf(), about(deaf));
        EXPECT_EQ(queue(), left);
    }
    takeSounds();
    tap(FREE_CELL);
    EXPECT_THAT(takeSounds(), IsEmpty());
    EXPECT_TRUE(takesInput());
}

TEST_F(Taps, ATileTurnsTheSnakeOnlyOnceItHasLanded) {
    // Stage 1's first tile points right. Tapped 0.25 s before the step, it lands in time and the
    // second step leads to column 1; at 0.15 s it is still on its way and she goes straight on.
    for (const auto& [early, expected] : {std::pair(0.25, cellCentre(1, 17)), {0.15, after(2)}}) {
        begin(1, column());
        wait(STEP - early);
        tap(after(1));
        wait(early + STEP);
        EXPECT_EQ(head(), expected);
    }
}

TEST_F(Taps, CountOnlyStrictlyInsideTheField) {
    begin(20, {"", "", "", "", "", "", "", "", "", "", "", "", ".....H"});
    for (const Vec2 outside : {Vec2{20, 400}, {620, 400}, {300, 100}, {300, 820}}) tap(outside);
    EXPECT_THAT(takeSounds(), IsEmpty());

    // The field runs from 20 to 620 across and from 100 to 820 up, edges excluded. A point halfway
    // between two cells, such as x 60 between 40 and 80, goes to the higher one.
    for (const auto& [point, cell] : {std::pair<Vec2, Vec2>{{20.5F, 100.5F}, {40, 120}},
                                      {{619.9F, 819.9F}, {600, 800}},
                                      {{60, 400}, {80, 400}}}) {
        tap(point);
        wait(2);
        EXPECT_THAT(at(cell), ElementsAre(HasSubstr("dire_")));
    }
}

TEST_F(Items, ATakenPlaceRefusesTheCurrentTileWithAShake) {
    // The freeze keeps her still while the shake is measured. The last point lies 20.9 from the
    // wall's centre, past the border towards a free cell, and must be refused all the same.
    for (const Vec2 taken : {WALL, TILE, STAR, WALL + Vec2{20.9F, 0}}) {
        use(ITEM_FREEZE);
        const std::string before = queue();
        tap(taken);
        EXPECT_EQ(one("alert").centre, CURRENT_TILE);
        wait(0.1);
        EXPECT_NEAR(all("dire_").front().rotation, 60, 0.5);
        EXPECT_THAT(secondsDeaf(), about(0.8));
        EXPECT_FALSE(shows("alert"));
        EXPECT_EQ(all("dire_").front().rotation, 0);
        EXPECT_EQ(queue(), before);
    }
}

TEST_F(Items, ATileItemWaitsForAPlaceWithoutTileOrBlock) {
    for (const auto& [item, picture] :
         {std::pair(1, "dire_3.png"), {2, "dire_1.png"}, {3, "dire_4.png"}, {4, "dire_2.png"}}) {
        use(item);
        const std::string before = queue();
        tap(WALL);
        tap(TILE);
        tap(itemSlot(2));
        wait(11);
        EXPECT_THAT(takeSounds(), IsEmpty());
        EXPECT_EQ(one("effect_b_").centre, itemSlot(1));

        tap(STAR + Vec2{5, 5});
        EXPECT_THAT(at(STAR), ElementsAre("star.png", picture, "effect_field_1.png"));
        EXPECT_EQ(queue(), before);
        expectItemOver();
    }
}

TEST_F(Items, SpeedItemsAndTheFreezeChangeThePaceForSixSeconds) {
    use(ITEM_SLOWER);
    EXPECT_THAT(takeLog(), ElementsAre("touchBtn", "touchBtn", "item", "tempSize 5", "isBtn 0"));
    EXPECT_THAT(at(itemSlot(1)), ElementsAre("b_item5_3.png", "effect_item5.png", "num5.png"));
    EXPECT_TRUE(shows("effect_item5_1"));
    // Two slow steps use 5.4 of the six seconds; the remaining 0.6 s pass without a step, and then
    // a normal interval begins.
    for (const double wait : {2.7, 2.7, 0.6 + STEP, STEP}) EXPECT_THAT(nextStep(), about(wait));
    EXPECT_FALSE(shows("effect_item5"));
    expectItemOver();

    use(ITEM_FREEZE);
    EXPECT_THAT(nextStep(), about(6 + STEP));
    expectItemOver();

    Lines board = column();
    // Step 17 brings her to the top row, so a tile there must turn her right to make room for the
    // twenty steps below.
    board.front() = ">";
    begin(15, board, {ITEM_FASTER});
    tap(itemSlot(1));
    for (int step = 0; step < 19; ++step) EXPECT_THAT(nextStep(), about(0.3));
    EXPECT_THAT(nextStep(), about(0.3 + STEP));
}

TEST_F(Items, AnEatAnimationEndsASpeedItemsPace) {
    use(ITEM_FASTER, "*");
    for (const double wait : {0.3, STAR_PAUSE + STEP, STEP}) EXPECT_THAT(nextStep(), about(wait));
    EXPECT_TRUE(shows("effect_item6"));
}

TEST_F(Items, DoubleScoreLastsTenSeconds) {
    // The stars lie 1, 10 and 12 steps on. The first two are eaten within the ten seconds and pay
    // 200 each, the third pays the plain 100.
    use(ITEM_DOUBLE_SCORE, "*........*.*");
    EXPECT_THAT(at(itemSlot(1)), Contains("num9.png"));
    wait(9.9);
    EXPECT_EQ(points(), "00400");
    wait(3);
    EXPECT_EQ(points(), "00500");
    EXPECT_EQ(stored("now_money"), 500);
}

TEST_F(Items, TheEraserTakesOneTileAndOtherwiseLaysTheCurrentOne) {
    use(ITEM_ERASER);
    tap(WALL);
    tap(STAR);
    EXPECT_THAT(takeSounds(), ElementsAre("itemonfield", "itemonfield"));
    EXPECT_FALSE(shows("alert"));
    tap(FREE_CELL);
    EXPECT_THAT(secondsDeaf(), about(LAYING));
    EXPECT_THAT(at(FREE_CELL), Contains(HasSubstr("dire_")));

    tap(TILE + Vec2{7.8F, 3.2F});
    EXPECT_THAT(at(TILE), IsEmpty());
    EXPECT_EQ(one("effect_eraser_1").centre, (TILE + Vec2{7, 3}));
    expectItemOver();
}

TEST_F(Items, TheJewelItemLaysAJewelOnAFreeCell) {
    use(ITEM_JEWEL);
    for (const Vec2 taken : {WALL, TILE, STAR}) tap(taken);
    EXPECT_THAT(takeSounds(), IsEmpty());
    wait(5);
    tap({100, 300});
    EXPECT_THAT(takeLog(), Contains("jewle 2, 7"));
    EXPECT_EQ(one("jewel").centre, (Vec2{120, 320}));
    expectItemOver();
}

TEST_F(Items, TheBlockEraserOpensAWallAndAMissIsAPlainTap) {
    use(ITEM_BLOCK_ERASER, "..#");
    tap(STAR);
    EXPECT_TRUE(shows("alert"));
    wait(1);
    tap(after(3) + Vec2{9, 9});
    EXPECT_THAT(at(after(3)), ElementsAre("effect_eraserb_1.png"));
    expectItemOver();
    // The freeze started by expectItemOver is about to end; four seconds then take her past the
    // third cell, where the wall stood.
    wait(4);
    EXPECT_FALSE(shows("gameover"));
}

TEST_F(Items, AnUnusedTargetItemRunsOutAndTapsArePlainAgain) {
    for (const auto& [item, seconds] : {std::pair(7, 6), {10, 10}, {11, 6}}) {
        use(item);
        wait(seconds - 0.1);
        EXPECT_THAT(at(itemSlot(1)), Contains("num0.png"));
        wait(0.1);
        for (const Vec2 taken : {TILE, WALL}) {
            tap(taken);
            EXPECT_TRUE(shows("alert")) << item;
            wait(1);
        }
        expectItemOver();
    }
}

TEST_F(Items, Stage3sSlowerItemHasItsOwnPlaceAndStartsAgainOnASecondPress) {
    constexpr Vec2 PLACE{560, 972};
    begin(3, column());
    tap(itemSlot(1));
    wait(1.25);
    EXPECT_NEAR(one("effect_item5.png").rotation, 90, 0.5);
    tap(itemSlot(1));
    EXPECT_THAT(at(PLACE),
                ElementsAre("effect_item5.png", "num4.png", "effect_item5.png", "num5.png"));
    EXPECT_EQ(all("effect_slower").size(), 2);
    EXPECT_THAT(nextStep(), about(2.7));

    // This is 4.8 s after the second press. The first countdown, begun 1.25 s earlier, ended at
    // 4.75 s, and the second has 1.2 s left, shown as 1.
    wait(2.1);
    EXPECT_THAT(at(PLACE), ElementsAre("effect_item5.png", "num1.png"));
    EXPECT_FALSE(shows("b_item"));
    wait(1.3);
    EXPECT_THAT(at(PLACE), IsEmpty());
    EXPECT_FALSE(shows("effect_slower"));
}

}  // namespace
}  // namespace tests
