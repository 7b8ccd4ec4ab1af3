#pragma once

// What the files of the play scene share.
namespace game {

// Children of the play scene.
constexpr int TAG_PLAY_NODE = 1002;    ///< The board layer.
constexpr int TAG_EFFECT_NODE = 1004;  ///< The effect layer.
constexpr int TAG_ITEM_SLOT = 700;     ///< Plus the slot, from 1.

// Children of the board layer.
constexpr int TAG_SCORE_BOARD = 3001;
constexpr int TAG_SNAKE_UNIT = 3103;
constexpr int TAG_ALERT = 8003;
constexpr int TAG_SPEED_ICON = 801;
constexpr int TAG_ITEM7_COUNT = 810;
constexpr int TAG_ITEM8_COUNT = 811;
constexpr int TAG_ITEM9_COUNT = 812;
constexpr int TAG_ITEM10_COUNT = 813;
constexpr int TAG_ITEM11_COUNT = 814;

// Children of the effect layer.
constexpr int TAG_ITEM_HIGHLIGHT = 802;
constexpr int TAG_ITEM8_EFFECT = 803;
constexpr int TAG_ITEM10_EFFECT = 804;
constexpr int TAG_ITEM11_EFFECT = 805;

// Child of the head's sprite.
constexpr int TAG_HEAD_EFFECT = 800;

// Z orders within the two layers.
constexpr int PIECE_Z = 6;
constexpr int OVER_PIECES_Z = 8;

// Seconds.
constexpr float STEP_INTERVAL = 0.9F;
constexpr float SLOWER_STEP_INTERVAL = 2.7F;
constexpr float FASTER_STEP_INTERVAL = 0.3F;
constexpr float EAT_FRAME_TIME = 0.08F;
constexpr float CELL_FRAME_TIME = 0.1F;
constexpr float COUNT_DIGIT_TIME = 1.0F;

constexpr int STAR_MONEY = 100;
constexpr int DOUBLE_SCORE_RATE = 2;

/// Values of `dirItemNum` with which no item waits for a tap.
constexpr int NO_ITEM = 0;
constexpr int ERASER_SPENT = -1;

}  // namespace game
