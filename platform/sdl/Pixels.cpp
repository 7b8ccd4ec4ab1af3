/*
 * Decodes pictures and cuts, scales and turns them in memory, as 32-bit pixels with alpha in the
 * top byte. pixelsOf brings a file or a picture's own image into that form, partOf picks a frame
 * out of it, resampled fits it to a transform, and visiblePatches finds the parts worth drawing.
 * resampled has two ways: stretch, which lets SDL filter upright pictures, and a slower loop that
 * gathers weighted samples in a Blend. Surfaces made by wrap only borrow their pixels, so the
 * memory behind them has to outlive them.
 */
#include "platform/sdl/Pixels.h"

#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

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

/// SDL's general conversion takes as long as decoding does, so the two formats that PNG and JPEG
/// files usually come in have loops of their own. The first needs no second copy of the picture.
Surface inOwnFormat(Surface source) {
    const int width = source->w;
    if (source->format->format == SDL_PIXELFORMAT_ABGR8888) {
        for (std::uint32_t& pixel : std::span(rowOf(*source, 0), rowOf(*source, source->h))) {
            // Swaps red and blue in place: 0xFF112233 keeps 0xFF002200, the rest turns from
            // 0x00110033 into 0x00330011, and the result is 0xFF332211. The surface still calls
            // itself ABGR8888 afterwards.
            pixel = (pixel & 0xFF00FF00U) | std::rotl(pixel & 0x00FF00FFU, 16);
        }
        return source;
    }
    // The loop below makes every pixel opaque, which would lose a colour key, so a picture with a
    // key goes through SDL as well.
    if (source->format->format != SDL_PIXELFORMAT_RGB24 ||
        SDL_HasColorKey(source.get()) == SDL_TRUE) {
        return Surface(SDL_ConvertSurfaceFormat(source.get(), PIXEL_FORMAT, 0));
    }
    Surface result(SDL_CreateRGBSurfaceWithFormat(0, width, source->h, PIXEL_BITS, PIXEL_FORMAT));
    for (int y = 0; result && y < source->h; ++y) {
        // Rows of three-byte pixels may end in padding, so each row is found by the pitch and not
        // by where the last one ended.
        const auto* rgb =
            static_cast<std::uint8_t*>(source->pixels) + std::ptrdiff_t{y} * source->pitch;
        for (std::uint32_t& pixel : std::span(rowOf(*result, y), width)) {
            pixel = ALPHA | rgb[0] << 16U | rgb[1] << 8U | rgb[2];
            rgb += 3;
        }
    }
    return result;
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
        // Pixel centres lie at halves, hence the shift. A point at x = 3.75 becomes 3.25, so pixel
        // 3 gets 0.75 of the weight and pixel 4 gets 0.25. Clamping keeps the indices inside the
        // picture and repeats its border.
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

    // Colours are divided by the summed alpha, but alpha itself is not, so weights that sum to
    // less than one leave the pixel partly transparent. Opaque red and clear white at 0.5 each
    // give alpha 127.5 and full red: 0x80FF0000. The weights must not sum to more than one, or
    // alpha would outgrow its byte.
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

struct Alpha {
    bool anyShows;
    bool allOpaque;
};

// ORs and ANDs whole pixels and looks at the alpha bits only at the end. Alphas of 0x80 and 0x7F
// give 0xFF and 0x00: something shows, but not all is opaque. The rectangle must lie within the
// surface.
Alpha alphaIn(const SDL_Surface& surface, engine::PixelRect rect) {
    std::uint32_t any = 0;
    std::uint32_t all = ALPHA;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (const std::uint32_t pixel : std::span(rowOf(surface, y) + rect.x, rect.width)) {
            any |= pixel;
            all &= pixel;
        }
    }
    return {(any & ALPHA) != 0, all == ALPHA};
}

// Alpha 0x80 with red 0x40 gives 64 * 255 / 128 = 127. The cap matters where a channel exceeds its
// alpha, as the quotient would then spill into the next channel. Alpha 0 returns early because it
// cannot be divided by.
std::uint32_t unpremultiplied(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24U;
    if (alpha == 0 || alpha == 0xFF) return pixel;
    const auto channel = [&](unsigned shift) {
        return std::min((pixel >> shift & 0xFFU) * 0xFF / alpha, 0xFFU) << shift;
    };
    return (pixel & ALPHA) | channel(16) | channel(8) | channel(0);
}

/// The short way for a picture that stays upright, as all the large ones do. SDL's filter knows
/// nothing of alpha, so it is given colours that are weighted already.
void stretch(const SDL_Surface& source, SDL_Surface& result) {
    // Weighting by full alpha changes nothing, so an opaque picture is spared the copy and the way
    // back.
    if (alphaIn(source, {0, 0, source.w, source.h}).allOpaque) {
        SDL_SoftStretchLinear(const_cast<SDL_Surface*>(&source), nullptr, &result, nullptr);
        return;
    }
    SDL_SoftStretchLinear(premultiplied(source).get(), nullptr, &result, nullptr);
    std::transform(rowOf(result, 0), rowOf(result, result.h), rowOf(result, 0), unpremultiplied);
}

/// Rounds up, so that neighbouring cells leave no gap, but not for an error of rounding.
int wholePixels(float length) { return std::max(static_cast<int>(std::ceil(length - 0.01F)), 1); }

}  // namespace

Surface pixelsOf(const engine::Picture& picture, const AssetFolders& assets) {
    const auto& [width, height, pixels] = picture.image;
    if (picture.file.empty()) return wrap(pixels.data(), width, height, width * PIXEL_BITS / 8);

    Surface surface(IMG_Load(assets.find(picture.file).value_or("").c_str()));
    if (surface) surface = inOwnFormat(std::move(surface));
    // A file of another size than announced is refused too, since partOf does not check frame
    // rectangles against the surface.
    if (!surface || surface->w != picture.bounds.width || surface->h != picture.bounds.height) {
        engine::logError("cannot decode picture: %s", picture.file.c_str());
        return nullptr;
    }
    return surface;
}

// Starts at the rectangle's first pixel and keeps the pitch of the whole, so that stepping down a
// row still lands in the right place. The rectangle must lie within `surface`.
Surface partOf(const SDL_Surface& surface, engine::PixelRect rect) {
    return wrap(rowOf(surface, rect.y) + rect.x, rect.width, rect.height, surface.pitch);
}

// Throws when memory runs out, where resampled returns null. The format is given as PIXEL_FORMAT
// because the source's own may name another order.
Surface premultiplied(const SDL_Surface& source) {
    Surface result(SDL_CreateRGBSurfaceWithFormat(0, source.w, source.h, PIXEL_BITS, PIXEL_FORMAT));
    if (!result) throw std::bad_alloc();
    SDL_PremultiplyAlpha(source.w, source.h, PIXEL_FORMAT, source.pixels, source.pitch,
                         PIXEL_FORMAT, result->pixels, result->pitch);
    return result;
}

Surface resampled(const SDL_Surface& source, const engine::Transform& map) {
    const engine::Rect whole{{}, engine::sizeOf(source.w, source.h)};
    const engine::Rect area = map.bounds(whole);
    Surface result(SDL_CreateRGBSurfaceWithFormat(
        0, wholePixels(area.size.width), wholePixels(area.size.height), PIXEL_BITS, PIXEL_FORMAT));
    if (!result) return nullptr;
    // Read from the right: a result pixel is scaled to the exact area, moved to the area's corner
    // and taken back through `map`, which must have an inverse. The scaling makes up for rounding
    // up: a width of 100.4 gets 101 pixels, each 100.4 / 101 wide.
    const engine::Transform toSource =
        map.inverse() * engine::Transform::translation(area.origin) *
        engine::Transform::scaling(area.size.width / static_cast<float>(result->w),
                                   area.size.height / static_cast<float>(result->h));

    // A picture that shrinks much needs several samples for each pixel, or thin lines break up.
    const float shrink = std::hypot(toSource.xAxis.x, toSource.xAxis.y);
    // `shrink` is how many source pixels one step across the result covers. At 1.5 one sample is
    // enough, at 1.7 there are two each way, and the cap of four limits the work to 16 per pixel.
    const int samples = std::clamp(static_cast<int>(shrink + 0.4F), 1, 4);
    const bool upright = map.xAxis.x > 0 && map.xAxis.y == 0 && map.yAxis.y > 0;
    if (upright && samples == 1 && std::min(source.w, source.h) > 1) {
        stretch(source, *result);
        return result;
    }

    const float spacing = 1 / static_cast<float>(samples);
    std::vector<Vec2> offsets(static_cast<std::size_t>(samples) * samples);
    for (int i = 0; i < samples * samples; ++i) {
        // Centres the samples in equal cells of the pixel: with two each way they lie at 0.25 and
        // 0.75.
        offsets[i] = (engine::pointAt(i % samples, i / samples) + Vec2{0.5F, 0.5F}) * spacing;
    }

    for (int y = 0; y < result->h; ++y) {
        std::uint32_t* row = rowOf(*result, y);
        for (int x = 0; x < result->w; ++x) {
            Blend blend;
            for (const Vec2 offset : offsets) {
                const Vec2 point = toSource(engine::pointAt(x, y) + offset);
                // Samples beside the picture add nothing, yet the weight of the others stays the
                // same. A pixel with half its samples inside an opaque picture thus comes out
                // about half transparent, which smooths slanted edges.
                if (whole.contains(point)) blend.addAround(source, point, spacing * spacing);
            }
            row[x] = blend.pixel();
        }
    }
    return result;
}

// The surface is cut into squares, and each run of squares that show something is one patch.
std::vector<Patch> visiblePatches(const SDL_Surface& surface) {
    constexpr int SQUARE = 40;
    std::vector<Patch> patches;
    for (int y = 0; y < surface.h; y += SQUARE) {
        bool inRun = false;
        for (int x = 0; x < surface.w; x += SQUARE) {
            const engine::PixelRect square{x, y, std::min(SQUARE, surface.w - x),
                                           std::min(SQUARE, surface.h - y)};
            const auto [shows, opaque] = alphaIn(surface, square);
            // Squares in one row share their height, so a run grows in width alone, and one square
            // that is not opaque makes the whole run so. Shown, shown, empty, shown gives a patch
            // 80 wide at 0 and one at 120.
            if (shows && inRun) {
                patches.back().area.width += square.width;
                patches.back().opaque &= opaque;
            } else if (shows) {
                patches.push_back({square, opaque});
            }
            inRun = shows;
        }
    }
    return patches;
}

}  // namespace platform
