#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engine/Drawing.h"
#include "engine/GlView.h"
#include "platform/sdl/Decoder.h"

namespace platform {

/// Puts drawings into a window. It hangs its textures on the pictures that they show, so it has to
/// outlive them all.
class Renderer {
public:
    Renderer(SdlRenderer sdl, const AssetFolders& assets)
        : m_sdl(std::move(sdl)), m_decoder(assets) {}
    virtual ~Renderer() = default;

    /// Does nothing, and returns false, if the window shows this drawing already.
    bool present(engine::Drawing drawing, const engine::GlView& view);
    /// The window has lost what it showed.
    void invalidate() { m_shown = std::nullopt; }

    /// Frees the textures that it keeps for the next transition.
    void dropAsides();

    SDL_Renderer* sdl() const { return m_sdl.get(); }

protected:
    /// What is drawn on: the window, or one of the two textures of a transition.
    static constexpr std::size_t WINDOW = 2;
    static constexpr std::size_t TARGETS = 3;

    /// Makes the current target show `quads` on the ground colour, which is the draw colour.
    virtual void repaint(std::size_t target, const engine::DrawList& quads) = 0;
    /// Draws over what the window shows.
    virtual void paintOver(const engine::DrawList& quads) = 0;
    /// The target no longer holds what repaint left in it.
    virtual void forget(std::size_t /*target*/) {}
    virtual void showInWindow() = 0;

    Decoder& decoder() { return m_decoder; }
    /// The design area in the window.
    const SDL_Rect& viewport() const { return m_viewport; }
    /// From a quad's pixels, counted from its top-left corner, to those of the viewport.
    engine::Transform toViewport(const engine::Quad& quad) const;

private:
    void holdBackUndecoded(engine::Drawing& drawing);
    void fit(const engine::GlView& view);
    void clearWindow();
    void compose(const engine::Drawing& drawing);
    SDL_Rect toViewport(const engine::Rect& rect) const;

    SdlRenderer m_sdl;
    Decoder m_decoder;
    std::array<Texture, 2> m_asides;
    std::optional<engine::Drawing> m_shown;
    bool m_incomingShown = false;
    engine::Size m_frameSize;
    SDL_Rect m_viewport{};
    engine::Transform m_toViewport;
};

}  // namespace platform
