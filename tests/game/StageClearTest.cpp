// The screen of a cleared stage: its bonus, shown and not paid, and its three ways out.

#include <array>

#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using engine::format;
using StageClear = Playing;

/// The last stage that opens without a clip.
constexpr int LAST_OPEN_STAGE = 10;

enum class WayOut { NEXT, TITLE, BACK_KEY };

TEST_F(StageClear, ShowsEachStagesBonusAndLeadsOnByEachWayOut) {
    constexpr std::array BONUS{100,  100,  500,  700,  1000, 1000, 1000,
                               2000, 2000, 2000, 3000, 3000, 3000, 4000};
    constexpr Vec2 TOTAL{240, 376};
    for (int stage = 1; stage <= static_cast<int>(BONUS.size()); ++stage) {
        const int bonus = BONUS.at(stage - 1);
        for (const WayOut way : {WayOut::NEXT, WayOut::TITLE, WayOut::BACK_KEY}) {
            SCOPED_TRACE(format("stage %d, way %d", stage, static_cast<int>(way)));
            store.setInt(format("stage_point_%d", stage), 0);
            // Stars enough for any target, straight ahead.
            Lines board(BOARD_ROWS, "..............*");
            board.back().back() = 'H';
            begin(stage, board);
            waitFor("levelclear.png");
            const int money = stored("now_money");
            EXPECT_EQ(stored(format("stage_point_%d", stage)), 1);

            if (way == WayOut::BACK_KEY) {
                wait(1);
                back();
                settle();
                EXPECT_TRUE(shows("b_start"));
                EXPECT_EQ(stored("now_money"), money);
                continue;
            }
            wait(1.6);
            EXPECT_TRUE(shows(format("clearbonus_%d.png", bonus)));
            EXPECT_FALSE(shows("b_nextlevel"));
            const int points = std::stoi(at(TOTAL).at(0));
            wait(0.5);
            EXPECT_THAT(at(TOTAL), ElementsAre(std::to_string(points + bonus)));
            EXPECT_EQ(stored("now_money"), money);

            if (way == WayOut::TITLE) {
                click("b_tomainclear");
                EXPECT_TRUE(shows("b_start"));
            } else if (stage < LAST_OPEN_STAGE) {
                click("b_nextlevel");
                EXPECT_TRUE(shows(format("story%d.png", stage + 1)));
                EXPECT_EQ(stored("nowStage"), stage + 1);
            } else {
                // A stage with a clip is chosen in the stage select.
                click("b_nextlevel");
                EXPECT_TRUE(shows("12.jpg"));
                EXPECT_EQ(stored("nowStage"), stage);
            }
        }
    }
}

}  // namespace
}  // namespace tests
