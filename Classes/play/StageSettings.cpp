/*
 * Holds the rules of the stages in one table, built at compile time and indexed by stage number.
 * The rows give what differs from stage to stage, a loop derives further fields from the row and
 * its index, and a last group of assignments overrides both for single stages. Callers get at it
 * through StageSettings::of, which hands out pointers to the constant entries.
 */
#include "Classes/play/StageSettings.h"

namespace game {
namespace {

constexpr float BLOCK_INTERVAL = 5.0F;
constexpr int FIRST_VIDEO_STAGE = 11;

constexpr int R = RANDOM_TILE;
// Six entries fill every slot, which also switches on queueRefill below.
constexpr ShortList<QUEUE_SLOTS> RANDOM{R, R, R, R, R, R};
constexpr ClearOutcome SCREEN = CLEAR_STAGE_SCREEN;
constexpr ClearOutcome POPUP = CLEAR_RESULT_POPUP;
constexpr CellCodes STARS{CELL_STAR};
// Honours codes 1 to 4, with code 4 read as a down tile instead of the default up tile.
constexpr CellCodes DOWN_TILES{CELL_TILE_UP, DIRE_DOWN};
constexpr CellCodes TILES{CELL_TILE_RIGHT};
constexpr CellCodes JEWELS{CELL_JEWEL};
// Covers every named code, the highest being 11.
constexpr CellCodes ALL{CELL_JEWEL_ITEM11};

// A row's place decides its stage; the numbers in the comments are mere labels, so a row put in
// the middle shifts all later stages. In the first column {} means no target, while 0 is a real
// one. A list longer than its capacity makes ShortList's at() throw, which stops the compilation.
constexpr std::array<StageSettings, LAST_STAGE + 1> makeStages() {
    // clang-format off
    std::array<StageSettings, LAST_STAGE + 1> stages{{
        //     target outcome     preset items          tile queue          cell codes  bonus
        /*  0 */ {{}, CLEAR_NONE, {},                   RANDOM,             TILES,      0},
        /*  1 */ {0,  SCREEN,     {},                   {4, 2},             STARS,      100},
        /*  2 */ {1,  SCREEN,     {},                   {4, 3, 2, 1},       STARS,      100},
        /*  3 */ {2,  SCREEN,     {5},                  {3, 3, 3, 2, 4, R}, DOWN_TILES, 500},
        /*  4 */ {4,  SCREEN,     {3, 2, 7},            RANDOM,             TILES,      700},
        /*  5 */ {14, SCREEN,     {6, 6, 6, 9},         RANDOM,             TILES,      1000},
        /*  6 */ {16, SCREEN,     {8, 8, 8, 8, 8},      RANDOM,             TILES,      1000},
        /*  7 */ {3,  SCREEN,     {3, 2, 1, 2, 3},      RANDOM,             TILES,      1000},
        /*  8 */ {1,  SCREEN,     {7, 7},               {},                 TILES,      2000},
        /*  9 */ {3,  SCREEN,     {1, 2, 3, 4, 1},      {},                 TILES,      2000},
        /* 10 */ {4,  SCREEN,     {7, 7, 7, 7, 7},      {},                 TILES,      2000},
        /* 11 */ {4,  SCREEN,     {1, 2, 4, 5, 6},      RANDOM,             JEWELS,     3000},
        /* 12 */ {0,  SCREEN,     {5, 5, 5},            RANDOM,             JEWELS,     3000},
        /* 13 */ {0,  SCREEN,     {5, 6, 7, 8, 9},      RANDOM,             JEWELS,     3000},
        /* 14 */ {7,  SCREEN,     {},                   RANDOM,             JEWELS,     4000},
        /* 15 */ {3,  POPUP,      {},                   RANDOM,             JEWELS,     4000},
        /* 16 */ {4,  POPUP,      {},                   RANDOM,             JEWELS,     4000},
        /* 17 */ {7,  POPUP,      {},                   RANDOM,             JEWELS,     5000},
        /* 18 */ {3,  POPUP,      {},                   RANDOM,             ALL,        5000},
        /* 19 */ {3,  POPUP,      {11},                 RANDOM,             ALL,        5000},
        /* 20 */ {4,  POPUP,      {8, 11, 11, 11, 11},  {1, 2, 3, 4, R, R}, ALL,        6000},
        /* 21 */ {10, POPUP,      {11, 11, 11, 11},     RANDOM,             ALL,        6000},
        /* 22 */ {3,  POPUP,      {1, 2, 3, 4, 5},      RANDOM,             ALL,        6000},
        /* 23 */ {6,  POPUP,      {7, 7, 7, 7, 11},     RANDOM,             ALL,        7000},
        /* 24 */ {1,  POPUP,      {7, 11, 11, 11, 11},  RANDOM,             ALL,        7000},
        /* 25 */ {5,  POPUP,      {5, 7, 7, 8, 8},      {},                 ALL,        7000},
        /* 26 */ {2,  POPUP,      {7, 11},              {},                 ALL,        8000},
    }};
    // clang-format on

    for (int stage = 0; stage <= LAST_STAGE; ++stage) {
        stages[stage].storyPicture = stage;
        // Only a full queue is marked for refilling. Stage 1 lists two tiles and stage 8 none, so
        // both stay false; stage 3 lists six and gets true, though five of them are fixed.
        stages[stage].queueRefill = stages[stage].tileQueue.size() == QUEUE_SLOTS;
        stages[stage].opensAfterVideo = stage >= FIRST_VIDEO_STAGE;
    }

    // Where stages depart from the usual.
    stages[FREE_MODE].freeMode = true;
    // Has to follow the loop, which has just given free mode picture 0.
    stages[FREE_MODE].storyPicture = LAST_STAGE;
    // These stages stop the music at the end of a game; the others keep the default sound.
    for (const int stage : {FREE_MODE, 2, 3}) stages[stage].endSound = &BaseScene::bgMusicStop;
    for (const int stage : {1, 2, 3}) {
        // Stage 1 has skin 1, stages 2 and 3 have skin 2, and the rest keep the default 4.
        stages[stage].snakeSkin = stage == 1 ? 1 : 2;
        stages[stage].eatHitSound = true;
        stages[stage].logsHeadPosition = true;
    }
    stages[3].fixedSlowerIndicator = true;
    for (const int stage : {FREE_MODE, 15, 16}) stages[stage].playerPicksItems = true;
    stages[14].backgroundPicture = "15.jpg";
    // The one stage with random blocks, five seconds apart.
    stages[17].blockInterval = BLOCK_INTERVAL;
    return stages;
}

constexpr auto STAGES = makeStages();

}  // namespace

// The pointer stays valid for the whole run, as the table is static. Callers may probe one past
// the last stage and get null, which is how SuccessScene notices that there is no next stage.
const StageSettings* StageSettings::of(int stage) {
    return stage >= 0 && stage <= LAST_STAGE ? &STAGES[stage] : nullptr;
}

}  // namespace game
