#pragma once

#include <cstdint>

namespace game {

constexpr int FREE_MODE = 0;
constexpr int LAST_STAGE = 26;

/// The snake's heading.
enum Direct : std::int32_t { DIRECT_UP, DIRECT_DOWN, DIRECT_LEFT, DIRECT_RIGHT };

/// The code of a direction tile: the heading that it sets, plus 1.
enum TileCode : std::int32_t { DIRE_UP = 1, DIRE_DOWN, DIRE_LEFT, DIRE_RIGHT };

/// The usable items. The four tile items do not run in the order of the tile codes.
enum ItemNumber : std::int32_t {
    ITEM_TILE_LEFT = 1,
    ITEM_TILE_UP,
    ITEM_TILE_RIGHT,
    ITEM_TILE_DOWN,
    ITEM_SLOWER,
    ITEM_FASTER,
    ITEM_ERASER,
    ITEM_FREEZE,
    ITEM_DOUBLE_SCORE,
    ITEM_JEWEL,
    ITEM_BLOCK_ERASER,
};
constexpr int ITEM_COUNT = ITEM_BLOCK_ERASER;

/// How many items one game can have.
constexpr int MAX_ITEM_SLOTS = 5;

}  // namespace game
