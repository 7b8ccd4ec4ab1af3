#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Pixels in memory: rows from the top, each pixel 0xAARRGGBB with straight alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

/// A rectangle of a picture, in pixels from its top-left corner.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

}  // namespace engine
