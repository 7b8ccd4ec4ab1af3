#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/GlView.h"
#include "platform/sdl/Renderer.h"

namespace platform {

/// The program's one window, drawn by the GPU if there is one.
class Window {
public:
    struct Settings {
        std::string title;
        engine::Size shape;                ///< Without a size, the largest of this shape that fits.
        std::optional<engine::Size> size;  ///< In pixels.
        engine::GlAttributes gl;
        std::string icon;  ///< The name of a picture among the assets.
    };

    /// Throws std::runtime_error if there is no display.
    Window(const Settings& settings, const AssetFolders& assets);

    engine::Size size() const;
    Renderer& renderer() { return *m_renderer; }

private:
    struct Video {
        Video();
        Video(const Video&) = delete;
        Video& operator=(const Video&) = delete;
        ~Video() { SDL_Quit(); }
    };

    void open(const Settings& settings, std::uint32_t flags);
    bool openWithGpu(const Settings& settings, const AssetFolders& assets);
    void openWithoutGpu(const Settings& settings, const AssetFolders& assets);

    Video m_video;
    Owned<SDL_Window, SDL_DestroyWindow> m_window;
    std::unique_ptr<Renderer> m_renderer;
};

}  // namespace platform
