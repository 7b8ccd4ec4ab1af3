#include "tests/program/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <regex>

namespace tests {

struct VirtualDisplay::Connection {
    Display* display;
};

VirtualDisplay::VirtualDisplay()
    : m_server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x1136x24", "-nolisten", "tcp"}) {
    std::string name;
    const bool started = eventually([&] {
        const std::string output = m_server.output();
        std::smatch number;
        if (std::regex_search(output, number, std::regex("(^|\n)(\\d+)\n")))
            name = ":" + number.str(2);
        return !name.empty();
    });
    if (!started) throw std::runtime_error("Xvfb did not start: " + m_server.output());
    setenv("DISPLAY", name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    m_connection = std::make_unique<Connection>(Connection{XOpenDisplay(nullptr)});
    if (m_connection->display == nullptr) throw std::runtime_error("cannot reach Xvfb");
}

VirtualDisplay::~VirtualDisplay() { XCloseDisplay(m_connection->display); }

std::vector<std::uint32_t> VirtualDisplay::pixels(engine::PixelRect area) const {
    Display* display = m_connection->display;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, area.width,
                              area.height, AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFU);
    }
    XDestroyImage(image);
    return pixels;
}

void VirtualDisplay::click(engine::Vec2 designPoint) {
    xdotool({"mousemove", std::to_string(static_cast<int>(designPoint.x)),
             std::to_string(1136 - static_cast<int>(designPoint.y)), "click", "1"});
}

void VirtualDisplay::xdotool(Lines command) {
    command.insert(command.begin(), "xdotool");
    Process tool(command);
    if (tool.exitCode() != 0) throw std::runtime_error("xdotool failed: " + tool.output());
}

}  // namespace tests
