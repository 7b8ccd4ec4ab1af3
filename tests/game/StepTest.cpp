/*
 * Checks one game from its set-up through its steps to its end, by the pictures on screen, the
 * sounds, the log and the stored values. Three names for one fixture sort the tests by phase. Many
 * lay a board, start play and move the clock on in known amounts; nextStep returns the seconds it
 * waited, so a pause shows as a longer wait. Sounds and log are emptied when taken, so a test
 * takes them just before the action it judges.
 */
#include <cmath>
#include <set>

#include "Classes/Navigation.h"
#include "Classes/play/PlayScene.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using SetUpOfAGame = Playing;
using Step = Playing;
using EndOfAGame = Playing;

TEST_F(SetUpOfAGame, LaysOutTheScreenAndCountsDownBeforeAnythingMoves) {
    // Text row 0 is the top of the field at y 800 and cells lie 40 apart, so column 0 is at x 40
    // and column 2 at x 120.
    setBoard(20, {"#.*", "", "..H"});
    openStage(20);
    EXPECT_EQ(stored("nowStage"), 20);
    EXPECT_THAT(at({40, 800}), ElementsAre("field1.png"));
    EXPECT_THAT(at({120, 800}), ElementsAre("star.png"));
    EXPECT_THAT(at({120, 1111}), ElementsAre("num2.png"));
    EXPECT_THAT(at({150, 1111}), ElementsAre("num0.png"));
    EXPECT_THAT(at(itemSlot(1)), ElementsAre("b_item8_3.png"));
    EXPECT_THAT(at(itemSlot(5)), ElementsAre("b_item11_3.png"));
    EXPECT_THAT(at({288, 1016}), ElementsAre("dire_4.png"));
    EXPECT_EQ(one("snake_head4").rotation, 270);
    EXPECT_EQ(screen().back().name, "story20.png");

    takeSounds();
    for (int digit = 1; digit <= 4; ++digit) {
        EXPECT_EQ(one("countdown").name, engine::format("countdown_%d.png", digit));
        tap(cellCentre(8, 8));
        back();
        wait(1);
    }
    EXPECT_THAT(takeSounds(), IsEmpty());
    EXPECT_FALSE(shows("countdown") || shows("story"));
    EXPECT_THAT(nextStep(), about(STEP));
}

TEST_F(SetUpOfAGame, EachStageHonoursItsOwnCellCodes) {
    const std::vector<std::pair<int, Lines>> cases{
        {2, {}},
        {3, {"dire_2.png"}},
        {10, {"dire_1.png", "dire_2.png", "dire_3.png", "dire_4.png"}},
        {17, {"dire_1.png", "dire_2.png", "dire_3.png", "dire_4.png", "jewel.png"}},
        {18,
         {"dire_1.png", "dire_2.png", "dire_3.png", "dire_4.png", "jewel.png", "jewel.png",
          "jewel.png"}}};
    for (const auto& [stage, expected] : cases) {
        // At stage 18 the eight codes 4 to 11 give seven pictures, while "01", a 3 after a space,
        // an empty entry and "x" give none. Key 3 is left out, and the row under key 4 must then
        // place no star.
        assets.replaced[engine::format("stageList%d.plist", stage)] = {
            {"1", {"4,5,6,7,8,9,10,11,01, 3,,x"}}, {"2", {"2"}}, {"4", {"3"}}};
        openStage(stage);
        Lines placed;
        for (const Seen& thing : screen()) {
            if (thing.centre.y == 800) placed.push_back(thing.name);
        }
        EXPECT_EQ(placed, expected) << stage;
        EXPECT_FALSE(shows("star"));
    }
}

TEST_F(SetUpOfAGame, AStageThatCannotBePlayedIsRefusedAndCostsNothing) {
    store.setInt("nowStage", 7);
    assets.replaced["stageList2.plist"] = {};
    setBoard(3, {"#*#"});
    const std::vector<std::pair<int, std::string>> cases{{2, "stageList2.plist is missing"},
                                                         {3, "no snake's head"},
                                                         {27, "no stage 27"},
                                                         {-1, "no stage -1"}};
    for (const auto& [stage, problem] : cases) {
        const auto from = std::make_shared<BaseScene>();
        open(from);
        goToStage(*from, stage);
        wait(2);
        EXPECT_THAT(names(""), Contains(HasSubstr(problem)));
        click("OK");
        EXPECT_TRUE(shows("b_start"));
        EXPECT_EQ(stored("nowStage"), 7);
    }
}

TEST_F(Step, TheSnakeTurnsOnATileOneStepAfterTakingIt) {
    begin(4, {"", ">.v", "H.<"});
    nextStep();
    EXPECT_THAT(at(cellCentre(0, 2)), ElementsAre("snake_head4.png", "effect_field_1.png"));
    EXPECT_EQ(one("snake_head").rotation, 270);
    EXPECT_THAT(takeSounds(), ElementsAre("getanitem"));

    // Angles grow clockwise from 0 at the right, so down is 90, left 180 and up 270. She reaches
    // the down tile in column 2 still at angle 0, and turns to 90 only with the step after it.
    const std::vector<std::pair<Vec2, float>> path{{cellCentre(1, 2), 0},
                                                   {cellCentre(2, 2), 0},
                                                   {cellCentre(2, 3), 90},
                                                   {cellCentre(1, 3), 180}};
    for (const auto& [cell, angle] : path) {
        EXPECT_THAT(nextStep(), about(STEP));
        EXPECT_EQ(head(), cell);
        EXPECT_EQ(one("snake_head").rotation, angle);
    }
}

TEST_F(Step, AStarPaysAtOnceHoldsTheSnakeAndMakesItGrow) {
    store.setInt("now_money", 5000);
    begin(3, column("**"));
    nextStep();
    EXPECT_THAT(takeSounds(), ElementsAre("getastar", "getanitem"));
    EXPECT_THAT(takeLog(), ElementsAre("addEffect", "addUnit 2", "mMoney = 100",
                                       "poing = 160.000000, 40.000000"));
    EXPECT_EQ(stored("now_money"), 5100);

    EXPECT_THAT(nextStep(), about(STAR_PAUSE + STEP));
    nextStep();
    EXPECT_EQ(points(), "00200");
    EXPECT_THAT(at(after(2)), ElementsAre("snake_body2.png"));
    EXPECT_THAT(at(after(1)), ElementsAre("snake_body2.png"));
}

TEST_F(Step, AJewelPaysTheBonusThatItShows) {
    std::set<std::pair<std::string, int>> seen;
    // The amount differs between rounds of the same board, so many are played; the set keeps each
    // distinct pair once and must end with these four and no other.
    for (int round = 0; round < 30; ++round) {
        begin(11, column("J"));
        nextStep();
        const int paid = std::stoi(points());
        wait(0.8);
        seen.emplace(one("bonus_num").name, paid);
        EXPECT_THAT(nextStep(), about(JEWEL_PAUSE + STEP - 0.8));
        EXPECT_FALSE(shows("snake_body"));
    }
    EXPECT_THAT(
        seen,
        ElementsAre(std::pair("bonus_num_100.png", 100), std::pair("bonus_num_300.png", 200),
                    std::pair("bonus_num_500.png", 500), std::pair("bonus_num_700.png", 700)));
}

TEST_F(Step, JewelItemsGrantButtonsWhileThereAreSlotsAndAlwaysUnlock) {
    // Stage 21 begins with four item buttons, which leaves just slot 5 free: A fills it, and B
    // finds no slot but is still unlocked in the store.
    begin(21, column("AB"));
    nextStep();
    EXPECT_THAT(at(itemSlot(5)), ElementsAre("b_item10_3.png"));
    EXPECT_EQ(stored("stageItem11"), 0);
    EXPECT_THAT(nextStep(), about(STEP));
    EXPECT_EQ(all("b_item").size(), 5);
    EXPECT_EQ(stored("stageItem10") + stored("stageItem11"), 2);
    EXPECT_EQ(points(), "00000");

    tap(itemSlot(5));
    tap(cellCentre(5, 5));
    EXPECT_THAT(at(cellCentre(5, 5)), Contains("jewel.png"));
    EXPECT_THAT(at(itemSlot(5)), IsEmpty());
}

TEST_F(Step, InFreeModeAStarBringsAStarAndABlockButNeedsRoom) {
    // Walls fill columns 0 to 13. Column 14 is open above the star, yet no new star or jewel may
    // come there, while the block comes even so.
    Lines board(BOARD_ROWS, std::string(14, '#'));
    board[16] += '*';
    board[17] += 'H';
    begin(FREE_MODE, board);
    nextStep();
    EXPECT_FALSE(shows("star") || shows("jewel"));
    EXPECT_EQ(all("block").size(), 1);

    // Text row 4 is row 5 for cellCentre, which counts rows from 1 but columns from 0.
    board[4][6] = '.';
    begin(FREE_MODE, board);
    nextStep();
    EXPECT_EQ(one("star").centre, cellCentre(6, 5));
    EXPECT_EQ(stored("nowStage"), 0);
}

TEST_F(Step, Stage17DropsABlockEveryFiveSecondsUntilTheEnd) {
    // She climbs the rightmost column and leaves the field at the top after the block of second 15
    // and before that of second 20, so the long wait below adds just the third.
    Lines board(BOARD_ROWS);
    board[16] = "..............*";
    board[17] = "..............H";
    begin(17, board);
    wait(4.9);
    EXPECT_EQ(all("block").size(), 0);
    wait(5.2);
    EXPECT_EQ(all("block").size(), 2);
    wait(60);
    EXPECT_EQ(all("block").size(), 3);
}

TEST_F(Step, NeitherAStepNorATapReadsFromDisk) {
    begin(18, column("*JA*"));
    const int reads = assets.reads;
    tap(cellCentre(5, 5));
    wait(7);
    // Item 10's button proves that she got as far as the third cell, so the unchanged count covers
    // a star, a jewel and a jewel item besides the tap.
    EXPECT_TRUE(shows("b_item10"));
    EXPECT_EQ(assets.reads, reads);
}

TEST_F(Step, ASlideMovesTheHeadAt50PointsASecond) {
    // From (40, 800), one second to the right gives x 90 and two seconds up give y 900. These
    // three seconds lie within the countdown of four, so no step adds to them.
    setBoard(4, {"H"});
    const auto play = std::make_shared<PlayScene>(4, Lines{});
    open(play);
    play->rightMove();
    wait(1);
    play->upMove();
    wait(2);
    EXPECT_NEAR(head().x, 90, 0.1);
    EXPECT_NEAR(head().y, 900, 0.1);
}

/// Frames of 16 ms, which divide none of the game's intervals.
constexpr double ODD_FRAME = 0.016;

/// A board on which she walks up and down the columns from the left, and off the top of the
/// last. With `rows`, she turns within the lowest rows only, where no random block lands, and
/// the last column is the rightmost.
Lines meander(int rows = BOARD_ROWS) {
    const int columns = rows == BOARD_ROWS ? 9 : BOARD_COLUMNS;
    Lines board(BOARD_ROWS);
    board.back() = "H";
    // Each pass adds one way down and one way up. With all 18 rows the top becomes ">v>v>v>v" and
    // the bottom "H>^>^>^>^". The number of columns must be odd for the last one to be a climb.
    for (int column = 1; column < columns; column += 2) {
        board[BOARD_ROWS - rows] += ">v";
        board.back() += ">^";
    }
    return board;
}

/// Something that comes on a beat of its own.
struct Beat {
    const char* what;
    int stage;
    Lines board;
    /// Pressed as play begins.
    std::vector<int> item;
    /// What moves or comes on each beat.
    const char* picture;
    double interval;
    // These must fit in before she leaves the field and before a pressed item runs out: 19 steps
    // of 0.3 s take 5.7 of the faster item's 6 s.
    int beats;
};

TEST_F(Step, EveryBeatKeepsTimeOverALongRunOfFramesThatDoNotDivideIt) {
    const std::vector<Beat> beats{
        {"her step", 4, meander(), {}, "snake_head", STEP, 100},
        {"the faster item's step", 15, meander(), {ITEM_FASTER}, "snake_head", 0.3, 19},
        {"stage 17's block", 17, meander(4), {}, "block", 5, 13}};
    for (const Beat& beat : beats) {
        begin(beat.stage, beat.board, beat.item);
        if (!beat.item.empty()) tap(itemSlot(1));
        const auto seen = [&] {
            std::vector<Vec2> places;
            for (const Seen& thing : all(beat.picture)) places.push_back(thing.centre);
            return places;
        };
        int changes = 0;
        // The run stops less than a frame after the last beat is due, so lateness cannot hide.
        // Thirteen blocks take 4062.5 frames, rounded up to 4063; a timer that started anew at the
        // frame of each beat would need 313 frames every time, 4069 in all, and show only 12.
        const long frames = std::lround(std::ceil(beat.beats * beat.interval / ODD_FRAME));
        for (long frame = 0; frame < frames; ++frame) {
            const auto before = seen();
            stall(ODD_FRAME);
            if (seen() != before) ++changes;
        }
        EXPECT_EQ(changes, beat.beats) << beat.what << " in " << frames << " frames";
        EXPECT_FALSE(shows("gameover")) << beat.what;
    }
}

TEST_F(Step, AStalledFrameGivesOneStepAndTheBeatGoesOnFromIt) {
    begin(4, meander());
    wait(1);
    const Vec2 oneCellOn = head() + Vec2{0, CELL_SIZE};
    stall(5);
    EXPECT_EQ(head(), oneCellOn);
    EXPECT_THAT(nextStep(), about(STEP));
}

TEST_F(EndOfAGame, ComesAtAnEdgeAWallOrTheSnakesOwnBody) {
    Lines bottom(BOARD_ROWS);
    bottom[16] = "v";
    bottom[17] = "H";
    // Each number is the step that ends the game. With the board `bottom`, step 1 takes the tile,
    // step 2 returns to the starting cell and step 3 leaves the field. In the last case two stars
    // make two segments, step 3 takes the tile and step 4 runs back into her body.
    const std::vector<std::pair<Lines, int>> fatalSteps{
        {{"H"}, 1},  {{"<", "H"}, 2},    {{"..............>", "..............H"}, 2},
        {bottom, 3}, {column("..#"), 3}, {column("**v"), 4}};
    for (const auto& [board, fatal] : fatalSteps) {
        begin(4, board);
        for (int step = 1; step <= fatal; ++step) {
            EXPECT_FALSE(shows("gameover")) << fatal;
            nextStep();
        }
        EXPECT_TRUE(shows("gameover")) << fatal;
    }

    // A snake of two changes places with its one segment.
    begin(4, column("*v"));
    // Step 4 brings her back to the starting cell in the bottom row; a fifth would end the game at
    // the edge.
    for (int step = 0; step < 4; ++step) nextStep();
    EXPECT_FALSE(shows("gameover"));
}

TEST_F(EndOfAGame, TheResultPopupShowsThePointsAndOnlyItsButtonWorks) {
    for (const auto& [stage, sound] : {std::pair(3, "music off"), std::pair(4, "itemonfield")}) {
        begin(stage, column("*#"));
        nextStep();
        takeSounds();
        nextStep();
        EXPECT_THAT(takeSounds(), ElementsAre("gameover", sound));
        EXPECT_THAT(at({270, 388}), ElementsAre("100"));
        EXPECT_EQ(stored("stage_money"), 100);

        takeLog();
        tap(itemSlot(1));
        tap(cellCentre(5, 5));
        back();
        wait(5);
        EXPECT_THAT(takeLog(), IsEmpty());
        click("b_quit");
        EXPECT_TRUE(shows("b_start"));
    }
}

TEST_F(EndOfAGame, IsFinalWhateverIsStillRunning) {
    // An item runs out behind the popup; in the last case the game ends during the countdown.
    for (const auto& [item, pressAt] : {std::pair(5, 4.0), {6, 4.0}, {8, 0.0}, {6, 0.0}}) {
        setBoard(15, column("#"));
        openStage(15, {item, ITEM_FASTER});
        wait(pressAt);
        tap(itemSlot(1));
        takeSounds();
        // Thirty seconds outlast the item, so a time-out that set her moving again would bring a
        // second end or shift her head from the wall's cell.
        wait(30);
        EXPECT_THAT(takeSounds(), ElementsAre("gameover", "itemonfield")) << item;
        EXPECT_EQ(head(), after(1));
        EXPECT_EQ(all("gameover").size(), 1);
        EXPECT_THAT(at(itemSlot(1)), IsEmpty());
    }
}

TEST_F(EndOfAGame, IgnoresAPressThatWasHeldAcrossIt) {
    for (const Vec2 point : {itemSlot(1), cellCentre(5, 5)}) {
        begin(4, column("#"));
        touch(TouchEventType::Began, point);
        waitFor("gameover");
        const Lines before = names("");
        touch(TouchEventType::Ended, point);
        EXPECT_EQ(names(""), before);
    }
}

TEST_F(EndOfAGame, CountsAStarOfItsLastStepAndThenStaysStill) {
    // Stage 24's target is reached with the second star, but the end comes with the step after it,
    // and the third star, eaten in that step, still counts.
    begin(24, column("***"));
    waitFor("gameover");
    wait(5);
    EXPECT_EQ(head(), after(3));
    EXPECT_EQ(stored("stage_money"), 300);
}

TEST_F(EndOfAGame, AnItemThatRunsOutAfterAClearFindsNoSnakeAndLeavesItSo) {
    // Pressed at once, the slower item ends while the cleared screen is shrinking away.
    setBoard(13, column(".*"));
    openStage(13);
    // Item buttons work during the countdown, so the item's six seconds run from the opening; 5.9
    // and 6.05 s lie on either side of its time-out.
    tap(itemSlot(1));
    wait(5.9);
    EXPECT_TRUE(shows("levelclear.png") && shows("effect_item5.png"));
    wait(0.15);
    EXPECT_TRUE(shows("b_playfield") && !shows("effect_item5.png"));
    waitFor("b_nextlevel");
}

TEST_F(EndOfAGame, InTheMiddleOfAShiftOrAShakeLeavesTheNextScreenListening) {
    for (const int stage : {FREE_MODE, 4}) {
        for (const Vec2 cell : {cellCentre(5, 5), after(1)}) {
            // Seconds left before the step into the wall, chosen to catch the laying of a tile and
            // the shake at different moments. The tap on after(1) hits the wall itself, so it is
            // the one refused.
            for (const double before : {0.1, 0.25, 0.45, 0.65}) {
                begin(stage, column("#"));
                wait(STEP - before);
                tap(cell);
                wait(before + FRAME);
                click("b_quit");
                EXPECT_TRUE(shows("b_start")) << stage << " " << before;
            }
        }
    }
}

TEST_F(EndOfAGame, TheClearScreenShowsABonusThatItDoesNotPayAndLeadsOn) {
    // Stage 3 is cleared by its third star, which makes 300. The bonus of 500 raises the total to
    // 800 on this screen alone.
    begin(3, column("***"));
    waitFor("levelclear.png");
    wait(1.6);
    EXPECT_TRUE(shows("clearbonus_500.png"));
    EXPECT_THAT(at({240, 376}), ElementsAre("300"));
    EXPECT_FALSE(shows("b_nextlevel"));
    wait(0.5);
    EXPECT_THAT(at({240, 376}), ElementsAre("800"));
    EXPECT_EQ(stored("now_money"), 300);
    click("b_nextlevel");
    EXPECT_TRUE(shows("story4.png"));

    begin(10, column("*****"));
    waitFor("b_nextlevel");
    click("b_nextlevel");
    EXPECT_TRUE(shows("12.jpg"));
}

}  // namespace
}  // namespace tests
