#pragma once

#include <cstdint>

#include "Classes/foundation/BoardPiece.h"

namespace game {

enum ItemKind : std::int32_t {
    ITEM_KIND_STAR = 1,
    ITEM_KIND_JEWEL_ITEM10 = 2,  ///< Looks like a jewel, and grants the usable item 10.
    ITEM_KIND_JEWEL_ITEM11 = 3,
    ITEM_KIND_JEWEL = 5,
};

/// Something for the snake to eat; not to be confused with the usable items.
class Item : public BoardPiece {
public:
    ItemKind kind = ITEM_KIND_STAR;
};

}  // namespace game
