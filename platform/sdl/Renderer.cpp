/*
 * Brings a drawing to the window, and skips the work if the same one is there already. Without cut
 * scenes the quads are repainted straight into the viewport; in a transition each scene is painted
 * into a texture of its own, its cutouts are copied to the window, and the drawing's own quads go
 * on top. Derived classes do the painting and keep their own record of each target, which forget
 * makes them drop whenever its contents are lost.
 */
#include "platform/sdl/Renderer.h"

#include <cmath>

namespace platform {
namespace {

using engine::Transform;

/// Behind everything, and in the bars beside the design area.
constexpr engine::Color GROUND{0x12, 0x0F, 0x2E};

/// Rounds the edges, not the size, so that rectangles that touch go on touching.
SDL_Rect rounded(const engine::Rect& rect) {
    const auto whole = [](float value) { return static_cast<int>(std::lround(value)); };
    const int left = whole(rect.origin.x);
    const int top = whole(rect.origin.y);
    // From 10.4 with a width of 5.4 the right edge is 15.8, so this spans 10 to 16, and a
    // neighbour that begins at 15.8 begins at 16.
    return {left, top, whole(rect.origin.x + rect.size.width) - left,
            whole(rect.origin.y + rect.size.height) - top};
}

}  // namespace

bool Renderer::present(engine::Drawing drawing, const engine::GlView& view) {
    if (view.frameSize != m_frameSize) invalidate();
    // Has to come before the comparison: the drawing is remembered without the quads held back, so
    // it differs once they are let through and is drawn again.
    holdBackUndecoded(drawing);
    if (m_shown == drawing) return false;
    m_decoder.prepare(drawing.quads);

    // Set before fit, which clears the window with this colour.
    SDL_SetRenderDrawColor(sdl(), GROUND.red, GROUND.green, GROUND.blue, GROUND.alpha);
    if (!m_shown) fit(view);
    if (drawing.cutScenes.empty()) {
        for (std::size_t aside = 0; aside < m_asides.size(); ++aside) forget(aside);
        SDL_RenderSetViewport(sdl(), &m_viewport);
        repaint(WINDOW, drawing.quads);
        m_decoder.clear();
    } else {
        compose(drawing);
    }
    showInWindow();
    m_shown = std::move(drawing);
    return true;
}

// Hardly anything of a new scene shows in the first frames of its transition, so that need not wait
// for the scene's pictures.
void Renderer::holdBackUndecoded(engine::Drawing& drawing) {
    if (drawing.cutScenes.empty()) m_incomingShown = false;
    for (engine::CutScene& scene : drawing.cutScenes) {
        // Once let through, a scene is not held back again until a drawing without cut scenes
        // resets the flag.
        if (!scene.incoming || m_incomingShown) continue;
        m_incomingShown = m_decoder.prepare(scene.quads);
        if (!m_incomingShown) scene.quads.clear();
    }
}

void Renderer::fit(const engine::GlView& view) {
    m_frameSize = view.frameSize;
    const engine::Rect area = view.toPixels().bounds({{}, view.designSize});
    m_viewport = rounded(area);
    m_toViewport = Transform::translation(area.origin * -1) * view.toPixels();
    // The textures have the size of the old viewport, so they must be made anew.
    dropAsides();
    clearWindow();
}

void Renderer::dropAsides() {
    for (std::size_t target = 0; target < m_asides.size(); ++target) {
        m_asides[target] = nullptr;
        forget(target);
    }
}

void Renderer::clearWindow() {
    SDL_RenderClear(sdl());
    forget(WINDOW);
}

void Renderer::compose(const engine::Drawing& drawing) {
    for (std::size_t target = 0; target < drawing.cutScenes.size(); ++target) {
        Texture& aside = m_asides.at(target);
        if (!aside) {
            aside.reset(SDL_CreateTexture(sdl(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                          m_viewport.w, m_viewport.h));
            SDL_SetTextureScaleMode(aside.get(), SDL_ScaleModeLinear);
        }
        SDL_SetRenderTarget(sdl(), aside.get());
        repaint(target, drawing.cutScenes[target].quads);
    }

    // The window must be the target again before it is cleared. Clearing it each time removes what
    // the cutouts of the last frame left behind.
    SDL_SetRenderTarget(sdl(), nullptr);
    SDL_RenderSetViewport(sdl(), &m_viewport);
    clearWindow();
    for (std::size_t target = 0; target < drawing.cutScenes.size(); ++target) {
        for (const engine::Cutout& cutout : drawing.cutScenes[target].cutouts) {
            const SDL_Rect from = toViewport(cutout.from);
            const SDL_Rect to = toViewport(cutout.to);
            if (to.w > 0 && to.h > 0) SDL_RenderCopy(sdl(), m_asides[target].get(), &from, &to);
        }
    }
    paintOver(drawing.quads);
}

SDL_Rect Renderer::toViewport(const engine::Rect& rect) const {
    return rounded(m_toViewport.bounds(rect));
}

Transform Renderer::toViewport(const engine::Quad& quad) const {
    // Pixel rows count downwards but the quad's y goes up: with a height of 50, row 0 maps to 50
    // and row 50 to 0.
    const Transform fromTopLeft{{1, 0}, {0, -1}, {0, quad.frame->size().height}};
    return m_toViewport * quad.transform * fromTopLeft;
}

}  // namespace platform
