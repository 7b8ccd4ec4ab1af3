#include "platform/sdl/Window.h"

#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "platform/sdl/GpuRenderer.h"
#include "platform/sdl/Pixels.h"
#include "platform/sdl/SoftwareRenderer.h"

namespace platform {
namespace {

constexpr int SMALLEST_SIDE = 100;
/// X takes a window's icon in one request, which may be no longer than 16 MiB, and desktops draw
/// none larger than this.
constexpr int LARGEST_ICON_SIDE = 256;
/// Left free of the display's height for the window's title bar.
constexpr int TITLE_BAR_ROOM = 48;

std::string_view textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

/// Loading GL only to find it emulated costs 100 MiB and a quarter of a second, so look for the
/// hardware first.
bool hasGpuDevice() {
    std::error_code ignored;
    return std::ranges::any_of(
        std::array{"/dev/dri/renderD128", "/dev/nvidiactl", "/dev/dxg"},
        [&](const char* path) { return std::filesystem::exists(path, ignored); });
}

/// A machine with a GPU can still emulate GL for a virtual or remote display.
bool currentGlIsEmulated() {
    const auto getString =
        reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return true;
    const std::string_view name =
        textOrEmpty(reinterpret_cast<const char*>(getString(GL_RENDERER)));
    return name.starts_with("llvmpipe") || name.starts_with("softpipe");
}

engine::Size largestThatFits(engine::Size shape) {
    SDL_Rect display{};
    if (SDL_GetDisplayUsableBounds(0, &display) != 0) return shape;
    const engine::Size room = engine::sizeOf(display.w, display.h - TITLE_BAR_ROOM);
    const float scale = std::min(room.width / shape.width, room.height / shape.height);
    return {shape.width * scale, shape.height * scale};
}

}  // namespace

Window::Video::Video() {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Left to itself, SDL would carry on unseen, after asking for a compositor that is not there.
    const bool chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
    if (!chosen) {
        const bool wayland = !textOrEmpty(SDL_getenv("WAYLAND_DISPLAY")).empty();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland" : "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("no display to open a window on (" + reason + ")");
    }
    SDL_StopTextInput();
}

Window::Window(const Settings& settings, const AssetFolders& assets) {
    if (!openWithGpu(settings, assets)) openWithoutGpu(settings, assets);
    SDL_SetWindowMinimumSize(m_window.get(), SMALLEST_SIDE, SMALLEST_SIDE);
    if (const auto bounds = assets.pictureBounds(settings.icon)) {
        Surface icon = pixelsOf({.file = settings.icon, .image = {}, .bounds = *bounds}, assets);
        const float scale = static_cast<float>(LARGEST_ICON_SIDE) /
                            static_cast<float>(std::max(bounds->width, bounds->height));
        if (icon && scale < 1) icon = resampled(*icon, engine::Transform::scaling(scale, scale));
        if (icon) SDL_SetWindowIcon(m_window.get(), icon.get());
    }
    SDL_ShowWindow(m_window.get());
}

void Window::open(const Settings& settings, std::uint32_t flags) {
    const auto [width, height] = settings.size.value_or(largestThatFits(settings.shape));
    m_window.reset(SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, static_cast<int>(width),
                                    static_cast<int>(height),
                                    flags | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
}

// SDL's own SDL_RENDER_DRIVER, set to "opengl" or "software", overrules what is found here.
bool Window::openWithGpu(const Settings& settings, const AssetFolders& assets) {
    const std::string_view wanted = textOrEmpty(SDL_GetHint(SDL_HINT_RENDER_DRIVER));
    if (wanted.empty() ? !hasGpuDevice() : wanted == "software") return false;

    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, settings.gl.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, settings.gl.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, settings.gl.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, settings.gl.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.gl.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, settings.gl.stencil);
    open(settings, SDL_WINDOW_OPENGL);
    if (!m_window) return false;

    SdlRenderer sdl(SDL_CreateRenderer(
        m_window.get(), -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC));
    if (!sdl || (wanted.empty() && currentGlIsEmulated())) return false;
    m_renderer = std::make_unique<GpuRenderer>(std::move(sdl), assets);
    return true;
}

void Window::openWithoutGpu(const Settings& settings, const AssetFolders& assets) {
    // Under X11 the window's pixels can go to the display without GL; elsewhere SDL may need it.
    if (textOrEmpty(SDL_GetCurrentVideoDriver()) == "x11") {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    open(settings, 0);
    SdlRenderer sdl(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!sdl) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    m_renderer = std::make_unique<SoftwareRenderer>(std::move(sdl), assets);
}

engine::Size Window::size() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_window.get(), &width, &height);
    return engine::sizeOf(width, height);
}

}  // namespace platform
