#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Image.h"
#include "tests/program/Process.h"

namespace tests {

/// An X server of its own, which DISPLAY names from now on. Its screen is 640x1136, so in a window
/// of that size a pixel is a design point.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();

    /// Each pixel as 0xRRGGBB.
    std::vector<std::uint32_t> pixels(engine::PixelRect area = {0, 0, 640, 1136}) const;
    /// Whether a window shows anything at the middle of the screen.
    bool showsPicture() const { return pixels({320, 568, 1, 1}).front() != 0; }
    /// Whether a message box has come within the time, over whatever the display shows: the game's
    /// own in its window, or that of a failure in a window centred on the display.
    bool showsMessage(double seconds = 30) const;

    /// The size of the icon of the window with this title, if it has one.
    std::optional<engine::PixelRect> iconBounds(const std::string& title) const;

    static void click(engine::Vec2 designPoint);
    static void xdotool(Lines command);

private:
    struct Connection;

    Process m_server;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace tests
