// Every stage is played to its win, through touches alone. MORVEL_SEEDS=100 in the environment
// measures the win rates in earnest; each test prints its stage's rate and length.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/foundation/StoreKeys.h"
#include "Classes/play/StageSettings.h"
#include "tests/boards/Player.h"

using namespace game;

namespace tests {
namespace {

struct Route {
    int stage;
    /// From the head's cell to one cell past the last star, since the win comes with that step.
    const char* legs;
};

void PrintTo(const Route& route, std::ostream* out) { *out << "stage" << route.stage; }

constexpr std::array<Route, LAST_STAGE> ROUTES{{
    {1, "U11 R8"},
    {2, "U11 R8 D9 L4 U6"},
    {3, "U13 L4 D3 L4 D3 L4 D6 R7"},
    {4, "U11 R12 U4 L9"},
    {5, "U15 R12 D4 L8 D4 R8 D4 L8 D3 R8"},
    {6, "U7 L4 U4 R4 U4 R4 D4 R4 D4 L4 D4 L4"},
    {7, "U9 R2 D6 R10 U11 L11"},
    {8, "U2 L10 U14 R5 D12"},
    {9, "U9 L3 U8 L9 D6 R4"},
    {10, "U3 L3 U6 L3 U3 R12 D6 L3 U9 L6"},
    {11, "U12 L4 U3 L4 D3 L4 D9 R9"},
    {12, "U11 R7 D2 R5 D7 L2 D4 L3 U6"},
    {13, "U10 R4 D4 L2 D4 R6 U6 R4 U8 L6 D2 L5"},
    {14, "U11 L7 D8 R2 D6 R10 U6 R2 U8 L4"},
    {15, "U14 R8 D4 R2 D6 L3"},
    {16, "U12 R4 U2 R4 D8 L2 D2 L4 U2"},
    {17, "U7 R6 D7 R3 D5 L9"},
    {18, "U11 R3 D2 R4 U2 R3 D12 L5 U8"},
    {19, "U11 L4 U2 L4 D2 L4 D9 R6 U6"},
    {20, "U4 L5 U4 R9 U3 L8 U3 R8 U3 L8"},
    {21, "U11 R7 U1 R7 D7 L14 D6 R7 D1 R4"},
    {22, "U15 L2 D7 L3 D2 R7 D3 R2 U7 R3 U1"},
    {23, "U9 R2 U7 R8 D7 R2 D8 L9 U7 R4"},
    {24, "U4 R6 U4 L9 U7 R1 D3 R9 U3"},
    {25, "U2 R4 U14 L4 D10 R8 U10 L12 D14 R11"},
    {26, "U2 L7 U7 R2 D5 R10 U10 L5 D2 R3 D3 R4 U7 L7 D8"},
}};

constexpr int DEFAULT_SEEDS = 3;

int seedCount() {
    const char* wanted = std::getenv("MORVEL_SEEDS");
    return wanted != nullptr ? std::stoi(wanted) : DEFAULT_SEEDS;
}

/// The share of games, in percent, that the luck of the queue has to leave winnable.
int fairWinRate(const StageSettings& settings) {
    if (!settings.queueRefill) return 100;
    return settings.clearOutcome == CLEAR_STAGE_SCREEN ? 80 : 50;
}

class Playthrough : public testing::TestWithParam<Route> {};

// A board holds just the stars and jewels that its target takes (BoardRules), so to have eaten them
// all is to have reached the target. The result popup alone would not tell a win from a crash.
TEST_P(Playthrough, WinsOftenEnough) {
    const auto [stage, legs] = GetParam();
    const StageSettings& settings = *StageSettings::of(stage);
    const int seeds = seedCount();
    ASSERT_GT(seeds, 0);

    int wins = 0;
    double secondsInWins = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        Game game(seed);
        game.openStage(stage);
        const double start = game.now();
        if (!Player(game, legs).play()) continue;

        ++wins;
        secondsInWins += game.now() - start;
        game.settle();
        const bool hasClearScreen = settings.clearOutcome == CLEAR_STAGE_SCREEN;
        EXPECT_TRUE(game.shows(hasClearScreen ? "levelclear.png" : "gameover.png")) << seed;
        if (stage == 18 || stage == 19) {
            EXPECT_EQ(game.stored(keys::itemUnlocked(ITEM_JEWEL)), 1);
            EXPECT_EQ(game.stored(keys::itemUnlocked(ITEM_BLOCK_ERASER)), 1);
        }
    }

    ASSERT_GT(wins, 0);
    std::printf("stage %2d: won %3d of %d, in %.0f s\n", stage, wins, seeds, secondsInWins / wins);
    EXPECT_GE(wins, seeds * fairWinRate(settings) / 100);
}

INSTANTIATE_TEST_SUITE_P(Stages, Playthrough, testing::ValuesIn(ROUTES));

}  // namespace
}  // namespace tests
