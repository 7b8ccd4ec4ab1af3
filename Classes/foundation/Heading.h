#pragma once

#include "Classes/foundation/Codes.h"
#include "engine/Geometry.h"

namespace game {

struct Heading {
    engine::Vec2 step;  ///< One cell long.
    int angle;          ///< Clockwise, for a head whose picture faces right.
};

constexpr Heading headingOf(Direct direct) {
    switch (direct) {
        case DIRECT_DOWN: return {{0, -1}, 90};
        case DIRECT_LEFT: return {{-1, 0}, 180};
        case DIRECT_RIGHT: return {{1, 0}, 0};
        default: return {{0, 1}, 270};
    }
}

}  // namespace game
