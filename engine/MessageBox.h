#pragma once

#include <string>

#include "engine/Geometry.h"

namespace engine {

/// Shows a message over everything until the player dismisses it; it takes all input meanwhile.
/// Returns at once, on any thread.
void showMessageBox(std::string message, std::string title);

/// How a message box looks, for a host that has to show one without an engine.
namespace messageBox {

constexpr Color RIM{255, 205, 92};
constexpr Color RIM_PRESSED{214, 150, 44};
constexpr Color GROUND{38, 32, 92};

constexpr float WIDTH = 540;
constexpr float RIM_WIDTH = 4;
constexpr float CORNER = 34;
constexpr int TEXT_WIDTH = 470;
constexpr float TEXT_SIZE = 30;
constexpr float TITLE_SIZE = 42;
constexpr float ROOM_ABOVE_MESSAGE = 112;
constexpr float ROOM_BELOW_MESSAGE = 146;
constexpr Size BUTTON_SIZE{220, 76};
constexpr float BUTTON_TEXT_SIZE = 38;

/// Where the parts of a box go whose message is `messageHeight` high, the box centred on `centre`.
struct Layout {
    Size box;
    Size inner;  ///< The ground within the rim.
    Vec2 title;
    Vec2 message;
    Vec2 button;
};
Layout layoutAround(Vec2 centre, float messageHeight);

}  // namespace messageBox

}  // namespace engine
