#pragma once

#include <span>
#include <vector>

#include "platform/sdl/Renderer.h"

namespace platform {

/// Each picture is a texture, and each run of quads from one picture is one draw call.
class GpuRenderer final : public Renderer {
public:
    using Renderer::Renderer;

private:
    void repaint(std::size_t target, const engine::DrawList& quads) override;
    void paintOver(const engine::DrawList& quads) override;
    void showInWindow() override { SDL_RenderPresent(sdl()); }

    /// Null if the picture cannot be decoded.
    SDL_Texture* textureOf(const std::shared_ptr<const engine::Picture>& picture);
    void drawBatch(std::span<const engine::Quad> batch);

    std::vector<SDL_Vertex> m_vertices;
};

}  // namespace platform
