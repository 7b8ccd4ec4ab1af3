#include "platform/sdl/Pixels.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace platform {
namespace {

using engine::Vec2;

constexpr int PIXEL_BITS = 32;
constexpr std::uint32_t ALPHA = 0xFF000000;

Surface wrap(const std::uint32_t* pixels, int width, int height, int pitch) {
    return Surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width,
                                                      height, PIXEL_BITS, pitch, PIXEL_FORMAT));
}

/// A weighted mean of pixels. Each colour counts by its alpha, so that the hidden colour of a
/// transparent pixel cannot darken an edge.
class Blend {
public:
    void add(std::uint32_t pixel, float weight) {
        const float share = weight * static_cast<float>(pixel >> 24U);
        m_alpha += share;
        m_red += share * static_cast<float>(pixel >> 16U & 0xFFU);
        m_green += share * static_cast<float>(pixel >> 8U & 0xFFU);
        m_blue += share * static_cast<float>(pixel & 0xFFU);
    }

    /// Adds the four pixels around a point, the nearer the more. Edges go on for ever.
    void addAround(const SDL_Surface& source, Vec2 point, float weight) {
        const float x = std::clamp(point.x - 0.5F, 0.F, static_cast<float>(source.w - 1));
        const float y = std::clamp(point.y - 0.5F, 0.F, static_cast<float>(source.h - 1));
        const auto left = static_cast<int>(x);
        const auto top = static_cast<int>(y);
        const int right = std::min(left + 1, source.w - 1);
        const std::uint32_t* upper = rowOf(source, top);
        const std::uint32_t* lower = rowOf(source, std::min(top + 1, source.h - 1));
        if (((upper[left] | upper[right] | lower[left] | lower[right]) & ALPHA) == 0) return;

        const float across = x - static_cast<float>(left);
        const float down = y - static_cast<float>(top);
        add(upper[left], weight * (1 - across) * (1 - down));
        add(upper[right], weight * across * (1 - down));
        add(lower[left], weight * (1 - across) * down);
        add(lower[right], weight * across * down);
    }

    std::uint32_t pixel() const {
        if (m_alpha <= 0) return 0;
        const auto byte = [](float value) { return static_cast<std::uint32_t>(std::lrint(value)); };
        const float unweigh = 1 / m_alpha;
        return byte(m_alpha) << 24U | byte(m_red * unweigh) << 16U | byte(m_green * unweigh) << 8U |
               byte(m_blue * unweigh);
    }

private:
    float m_alpha = 0;
    float m_red = 0;
    float m_green = 0;
    float m_blue = 0;
};

/// Rounds up, so that neighbouring cells leave no gap, but not for an error of rounding.
int wholePixels(float length) { return std::max(static_cast<int>(std::ceil(length - 0.01F)), 1); }

}  // namespace

Surface pixelsOf(const engine::Picture& picture, const AssetFolders& assets) {
    const auto& [width, height, pixels] = picture.image;
    if (picture.file.empty()) return wrap(pixels.data(), width, height, width * PIXEL_BITS / 8);

    Surface surface(IMG_Load(assets.find(picture.file).value_or("").c_str()));
    if (surface && surface->format->format != PIXEL_FORMAT) {
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), PIXEL_FORMAT, 0));
    }
    if (!surface || surface->w != picture.bounds.width || surface->h != picture.bounds.height) {
        engine::logError("cannot decode picture: %s", picture.file.c_str());
        return nullptr;
    }
    return surface;
}

Surface partOf(const SDL_Surface& surface, engine::PixelRect rect) {
    return wrap(rowOf(surface, rect.y) + rect.x, rect.width, rect.height, surface.pitch);
}

Surface resampled(const SDL_Surface& source, const engine::Transform& map) {
    const engine::Rect whole{{}, engine::sizeOf(source.w, source.h)};
    const engine::Rect area = map.bounds(whole);
    Surface result(SDL_CreateRGBSurfaceWithFormat(
        0, wholePixels(area.size.width), wholePixels(area.size.height), PIXEL_BITS, PIXEL_FORMAT));
    if (!result) return nullptr;
    const engine::Transform toSource =
        map.inverse() * engine::Transform::translation(area.origin) *
        engine::Transform::scaling(area.size.width / static_cast<float>(result->w),
                                   area.size.height / static_cast<float>(result->h));

    // A picture that shrinks much needs several samples for each pixel, or thin lines break up.
    const float shrink = std::hypot(toSource.xAxis.x, toSource.xAxis.y);
    const int samples = std::clamp(static_cast<int>(shrink + 0.4F), 1, 4);
    const float spacing = 1 / static_cast<float>(samples);
    std::vector<Vec2> offsets;
    for (int i = 0; i < samples * samples; ++i) {
        offsets.push_back((engine::pointAt(i % samples, i / samples) + Vec2{0.5F, 0.5F}) * spacing);
    }

    for (int y = 0; y < result->h; ++y) {
        std::uint32_t* row = rowOf(*result, y);
        for (int x = 0; x < result->w; ++x) {
            Blend blend;
            for (const Vec2 offset : offsets) {
                const Vec2 point = toSource(engine::pointAt(x, y) + offset);
                if (whole.contains(point)) blend.addAround(source, point, spacing * spacing);
            }
            row[x] = blend.pixel();
        }
    }
    return result;
}

Coverage coverageOf(const SDL_Surface& surface) {
    const auto shows = [](std::uint32_t pixel) { return (pixel & ALPHA) != 0; };
    SDL_Rect visible{};
    long solidPixels = 0;
    for (int y = 0; y < surface.h; ++y) {
        const std::uint32_t* row = rowOf(surface, y);
        const std::uint32_t* end = row + surface.w;
        const std::uint32_t* first = std::find_if(row, end, shows);
        if (first == end) continue;
        while (!shows(end[-1])) --end;
        solidPixels +=
            std::count_if(first, end, [](std::uint32_t pixel) { return pixel >= ALPHA; });
        const SDL_Rect span{static_cast<int>(first - row), y, static_cast<int>(end - first), 1};
        SDL_UnionRect(&visible, &span, &visible);
    }
    return {{visible.x, visible.y, visible.w, visible.h},
            solidPixels == long{visible.w} * visible.h};
}

}  // namespace platform
