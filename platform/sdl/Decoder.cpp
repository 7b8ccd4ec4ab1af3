/*
 * Decodes pictures on threads ahead of their use. A result waits in the map until it is taken or
 * cleared; a picture that was not started is decoded on the spot.
 */
#include "platform/sdl/Decoder.h"

#include <SDL_image.h>

#include "platform/sdl/Pixels.h"

namespace platform {

// Left to the first load, the set-up would be done by several threads at once.
Decoder::Decoder(const AssetFolders& assets) : m_assets(assets) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

bool Decoder::prepare(const engine::DrawList& quads) {
    bool done = true;
    for (const engine::Quad& quad : quads) {
        const auto& picture = quad.frame->picture;
        if (picture->prepared || picture->file.empty()) continue;

        std::future<Surface>& pixels = m_started[picture];
        if (!pixels.valid()) {
            // The references stay good: the map's key keeps the picture alive, and a future from
            // std::async waits for its thread when destroyed.
            pixels = std::async(std::launch::async, [&file = *picture, &assets = m_assets] {
                Surface surface = pixelsOf(file, assets);
                SDL_TLSCleanup();
                return surface;
            });
        }
        // A wait of zero only asks, without holding up the caller.
        done = done && pixels.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    return done;
}

Surface Decoder::take(const std::shared_ptr<const engine::Picture>& picture) {
    auto started = m_started.extract(picture);
    return started ? started.mapped().get() : pixelsOf(*picture, m_assets);
}

}  // namespace platform
