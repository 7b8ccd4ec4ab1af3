#pragma once

#include <cstdint>
#include <vector>

#include "engine/Picture.h"
#include "platform/sdl/Owned.h"
#include "platform/storage/AssetFolders.h"

// Work on pixels in memory. Every surface here holds pixels like those of an engine::Image,
// whatever its own `format` says.
namespace platform {

constexpr std::uint32_t PIXEL_FORMAT = SDL_PIXELFORMAT_ARGB8888;

inline std::uint32_t* rowOf(const SDL_Surface& surface, int y) {
    return static_cast<std::uint32_t*>(surface.pixels) + std::ptrdiff_t{y} * surface.pitch / 4;
}

/// Decodes a picture, or wraps its own pixels without copying them. A file that cannot be decoded
/// is reported by name and gives null.
Surface pixelsOf(const engine::Picture& picture, const AssetFolders& assets);

/// A part of `surface` that shares its pixels.
Surface partOf(const SDL_Surface& surface, engine::PixelRect rect);

/// A copy whose colours are multiplied by their alpha, so that filtering leaves no dark fringes.
Surface premultiplied(const SDL_Surface& source);

/// `source` scaled and turned by `map`, which goes from its pixels to the result's, on a surface
/// just large enough. The map's origin does not matter.
Surface resampled(const SDL_Surface& source, const engine::Transform& map);

struct Patch {
    engine::PixelRect area;
    bool opaque = false;
};

/// Rectangles that hold all that is not transparent, and not much else. They do not overlap.
std::vector<Patch> visiblePatches(const SDL_Surface& surface);

}  // namespace platform
