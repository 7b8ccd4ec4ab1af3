// What holds for the shipped boards before anybody plays them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/foundation/CUfileUtil.h"
#include "Classes/foundation/Heading.h"
#include "Classes/play/StageSettings.h"
#include "tests/boards/Glance.h"

using namespace game;

namespace tests {
namespace {

constexpr int EMPTY_CELL = 0;
constexpr int FREE_MODE_STARS = 5;
/// With a random queue the snake has at least this many steps before she can come to harm.
constexpr int SAFE_STEPS = 5;

/// The codes of a stage file in reading order. A file of the wrong shape fails the test.
std::vector<int> readCodes(Game& game, int stage) {
    const engine::Dictionary file =
        game.assets.readDictionary("stageList" + std::to_string(stage) + ".plist");
    EXPECT_EQ(file.size(), BOARD_ROWS);
    std::vector<int> codes;
    for (int row = 1; row <= BOARD_ROWS; ++row) {
        const Lines entries = CUfileUtil::getUserSingleNode(file, std::to_string(row));
        EXPECT_EQ(entries.size(), BOARD_COLUMNS) << "row " << row;
        for (const std::string& entry : entries) {
            codes.push_back(std::stoi(entry));
            EXPECT_EQ(entry, std::to_string(codes.back())) << "row " << row;
        }
    }
    return codes;
}

/// Of the cells that either board fills, the share in which both hold the same.
double likeness(const std::vector<int>& one, const std::vector<int>& other) {
    int filled = 0;
    int same = 0;
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (one[i] == EMPTY_CELL && other.at(i) == EMPTY_CELL) continue;
        ++filled;
        if (one[i] == other.at(i)) ++same;
    }
    return static_cast<double>(same) / filled;
}

/// How many prizes no walk from the head can reach.
int walledInPrizes(const Glance& glance, Vec2 head) {
    std::vector<Vec2> reached{head};
    for (std::size_t i = 0; i < reached.size(); ++i) {
        for (const Direct heading : {DIRECT_UP, DIRECT_DOWN, DIRECT_LEFT, DIRECT_RIGHT}) {
            const Vec2 cell = reached[i] + headingOf(heading).step * CELL_SIZE;
            const bool open = isInsideField(cell) && !glance.hasBlock(cell);
            if (open && std::ranges::count(reached, cell) == 0) reached.push_back(cell);
        }
    }
    return static_cast<int>(std::ranges::count_if(
        glance.prizes, [&reached](Vec2 prize) { return std::ranges::count(reached, prize) == 0; }));
}

class BoardRules : public testing::Test {
protected:
    template <class Check>
    void forEachStage(Check check) {
        for (int stage = FREE_MODE; stage <= LAST_STAGE; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            check(stage, *StageSettings::of(stage));
        }
    }

    Game game;
};

TEST_F(BoardRules, OneHeadHonouredCodesAndJustThePrizesThatWinningTakes) {
    forEachStage([this](int stage, const StageSettings& settings) {
        const std::vector<int> codes = readCodes(game, stage);
        for (const int code : codes) {
            const bool isCode = code <= CELL_JEWEL || code >= CELL_JEWEL_ITEM10;
            EXPECT_TRUE(isCode && code >= EMPTY_CELL && code <= settings.cellCodes.highest) << code;
        }
        EXPECT_EQ(std::ranges::count(codes, CELL_HEAD), 1);
        EXPECT_EQ(std::ranges::count(codes, CELL_STAR) + std::ranges::count(codes, CELL_JEWEL),
                  settings.stageTarget ? *settings.stageTarget + 1 : FREE_MODE_STARS);
    });
}

TEST_F(BoardRules, NoTwoAreAlike) {
    std::vector<std::vector<int>> earlier;
    forEachStage([&](int stage, const StageSettings&) {
        const std::vector<int> codes = readCodes(game, stage);
        for (std::size_t other = 0; other < earlier.size(); ++other) {
            EXPECT_LT(likeness(codes, earlier[other]), 0.5) << "and stage " << other;
        }
        earlier.push_back(codes);
    });
}

TEST_F(BoardRules, DoingNothingLosesButNotAtOnce) {
    forEachStage([this](int stage, const StageSettings& settings) {
        game.openStage(stage);
        const double deadline = game.now() + LONGEST_GAME;
        Glance last(game.screen());
        int stepsSurvived = 0;
        for (Glance glance = last; glance.head; glance = Glance(game.screen())) {
            ASSERT_LT(game.now(), deadline);
            if (glance.head != last.head) ++stepsSurvived;
            last = glance;
            game.wait(0.8);  // Less than a step.
        }
        EXPECT_FALSE(last.prizes.empty());
        if (settings.queueRefill) {
            EXPECT_GE(stepsSurvived, SAFE_STEPS);
        }
    });
}

TEST_F(BoardRules, AStageThatGivesTheBlockEraserNeedsIt) {
    forEachStage([this](int stage, const StageSettings& settings) {
        if (std::ranges::count(settings.presetItems, ITEM_BLOCK_ERASER) == 0) return;
        game.openStage(stage);
        // A jewel laid with item 10 counts in place of one that is out of reach.
        EXPECT_GT(walledInPrizes(Glance(game.screen()), game.one("snake_head").centre),
                  std::ranges::count(readCodes(game, stage), CELL_JEWEL_ITEM10));
    });
}

}  // namespace
}  // namespace tests
