/*
 * Draws lists of quads as textured triangles through SDL. A list is cut into runs that share a
 * picture, and each run is turned into vertices and drawn by one call. A picture's texture is made
 * when it is first drawn and is then kept with the picture itself, where later frames find it.
 */
#include "platform/sdl/GpuRenderer.h"

#include <algorithm>

#include "platform/sdl/Pixels.h"

namespace platform {
namespace {

using engine::Vec2;

struct Uploaded : engine::Picture::Prepared {
    Texture texture;
};

/// Two triangles, in fractions of a frame.
constexpr std::array<Vec2, 6> CORNERS{{{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}}};

// Colours are multiplied by alpha before the upload, so that smooth scaling does not mix in the
// colour of transparent pixels.
Texture upload(SDL_Renderer* renderer, const SDL_Surface& surface) {
    const Surface weighted = premultiplied(surface);
    Texture texture(
        SDL_CreateTexture(renderer, PIXEL_FORMAT, SDL_TEXTUREACCESS_STATIC, surface.w, surface.h));
    SDL_UpdateTexture(texture.get(), nullptr, weighted->pixels, weighted->pitch);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    // The source already carries its alpha, so it is added whole and only the target is dimmed.
    // Half-opaque white, stored as 0.5, over 0.4 gives 0.5 + 0.4 * 0.5 = 0.7.
    SDL_SetTextureBlendMode(
        texture.get(),
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                   SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                   SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD));
    return texture;
}

}  // namespace

void GpuRenderer::repaint(std::size_t /*target*/, const engine::DrawList& quads) {
    SDL_RenderClear(sdl());
    paintOver(quads);
}

void GpuRenderer::paintOver(const engine::DrawList& quads) {
    for (auto first = quads.begin(); first != quads.end();) {
        // Only neighbours are joined, since later quads must cover earlier ones. Pictures A, A, B,
        // A make three batches.
        const auto end = std::find_if(first, quads.end(), [&](const engine::Quad& quad) {
            return quad.frame->picture != first->frame->picture;
        });
        drawBatch({first, end});
        first = end;
    }
}

SDL_Texture* GpuRenderer::textureOf(const std::shared_ptr<const engine::Picture>& picture) {
    if (!picture->prepared) {
        auto uploaded = std::make_unique<Uploaded>();
        if (const Surface surface = decoder().take(picture))
            uploaded->texture = upload(sdl(), *surface);
        // Set even if decoding failed. The picture then keeps a null texture, is skipped by
        // drawBatch and is not decoded again for each frame.
        picture->prepared = std::move(uploaded);
    }
    // The cast relies on no other kind of renderer having prepared this picture.
    return static_cast<Uploaded&>(*picture->prepared).texture.get();
}

void GpuRenderer::drawBatch(std::span<const engine::Quad> batch) {
    const auto& picture = batch.front().frame->picture;
    SDL_Texture* texture = textureOf(picture);
    if (texture == nullptr) return;
    const engine::Size whole = engine::sizeOf(picture->bounds.width, picture->bounds.height);

    m_vertices.clear();
    for (const engine::Quad& quad : batch) {
        const engine::Transform map = toViewport(quad);
        const engine::Size size = quad.frame->size();
        for (const Vec2 corner : CORNERS) {
            const Vec2 inFrame{corner.x * size.width, corner.y * size.height};
            const Vec2 onScreen = map(inFrame);
            // The same corner, now counted from the picture's origin. For a frame 32 wide at x 64
            // in a picture 256 wide, the right edge is at (64 + 32) / 256 = 0.375.
            const Vec2 inPicture =
                engine::pointAt(quad.frame->rect.x, quad.frame->rect.y) + inFrame;
            // Opacity weighs the colours as well as alpha, because the texture's colours are
            // premultiplied.
            m_vertices.push_back({{onScreen.x, onScreen.y},
                                  {quad.opacity, quad.opacity, quad.opacity, quad.opacity},
                                  {inPicture.x / whole.width, inPicture.y / whole.height}});
        }
    }
    // With no index list, SDL takes each three vertices as a triangle, which makes six for a quad.
    SDL_RenderGeometry(sdl(), texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       nullptr, 0);
}

}  // namespace platform
