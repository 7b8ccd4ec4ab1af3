/*
 * Starts an Xvfb server, points this process's environment at it, and offers ways to look at its
 * screen and to send it input. Looking goes through one Xlib connection, held from construction to
 * destruction, while input goes through xdotool processes that find the server by DISPLAY, so a
 * display must exist before the first click.
 */
#include "tests/program/VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <regex>

#include "engine/MessageBox.h"

namespace tests {

struct VirtualDisplay::Connection {
    Display* display;
};

// Should this process end first, the server is asked to end, as at a kill it would leave its lock
// and its socket in the temporary folder.
VirtualDisplay::VirtualDisplay()
    : m_server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x1136x24", "-nolisten", "tcp"},
               {STDIN_FILENO, OUTPUT, OUTPUT}, SIGTERM) {
    std::string name;
    const bool started = eventually([&] {
        const std::string output = m_server.output();
        // The output may hold other messages too, so the number must fill a line. The line break
        // after it shows that it is whole: "12" alone keeps waiting, "12" with its line break
        // gives ":12".
        std::smatch number;
        if (std::regex_search(output, number, std::regex("(^|\n)(\\d+)\n")))
            name = ":" + number.str(2);
        return !name.empty();
    });
    if (!started) throw std::runtime_error("Xvfb did not start: " + m_server.output());
    // Must come before XOpenDisplay(nullptr), which takes the server's name from here.
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    m_connection = std::make_unique<Connection>(Connection{XOpenDisplay(nullptr)});
    if (m_connection->display == nullptr) throw std::runtime_error("cannot reach Xvfb");
}

// This body runs before the members are destroyed, so the connection closes before m_server goes.
VirtualDisplay::~VirtualDisplay() { XCloseDisplay(m_connection->display); }

std::vector<std::uint32_t> VirtualDisplay::pixels(engine::PixelRect area) const {
    Display* display = m_connection->display;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                              area.height, AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < area.height; ++y) {
        // Row by row, so the pixel at x, y within the area lands at y * width + x. The mask keeps
        // the 24 bits of colour.
        for (int x = 0; x < area.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFU);
    }
    XDestroyImage(image);
    return pixels;
}

std::optional<engine::PixelRect> VirtualDisplay::iconBounds(const std::string& title) const {
    Display* display = m_connection->display;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    std::optional<engine::PixelRect> bounds;
    for (unsigned int i = 0; i < count; ++i) {
        char* name = nullptr;
        // For a window without a name XFetchName returns 0 and name stays null, which must not be
        // compared with a string.
        if (XFetchName(display, children[i], &name) != 0 && name == title) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long left = 0;
            unsigned char* sides = nullptr;
            // The property begins with the width and the height.
            XGetWindowProperty(display, children[i], XInternAtom(display, "_NET_WM_ICON", False), 0,
                               2, False, XA_CARDINAL, &type, &format, &items, &left, &sides);
            if (items == 2) {
                // Xlib hands out 32-bit items as longs, even where a long has 64 bits.
                const auto* longs = reinterpret_cast<const long*>(sides);
                bounds = {0, 0, static_cast<int>(longs[0]), static_cast<int>(longs[1])};
            }
            XFree(sides);
        }
        XFree(name);
    }
    XFree(children);
    return bounds;
}

bool VirtualDisplay::showsMessage(double seconds) const {
    const engine::Color rim = engine::messageBox::RIM;
    // Packed the way pixels() returns a colour: 255, 128, 0 becomes 0xFF8000.
    const std::uint32_t gold = rim.red << 16U | rim.green << 8U | rim.blue;
    return eventually([this, gold] { return pixels({52, 568, 1, 1}).front() == gold; }, seconds);
}

void VirtualDisplay::click(engine::Vec2 designPoint) {
    // Design points count y from the bottom, the screen from the top: {320, 276} is clicked at
    // 320, 860.
    xdotool({"mousemove", std::to_string(static_cast<int>(designPoint.x)),
             std::to_string(1136 - static_cast<int>(designPoint.y)), "click", "1"});
}

void VirtualDisplay::xdotool(Lines command) {
    command.insert(command.begin(), "xdotool");
    Process tool(command);
    if (tool.exitCode() != 0) throw std::runtime_error("xdotool failed: " + tool.output());
}

}  // namespace tests
