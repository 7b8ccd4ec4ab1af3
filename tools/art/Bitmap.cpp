/*
 * Turns an SVG text into straight-alpha pixels and writes them as PNG or JPEG. Rendering has
 * librsvg draw on a cairo surface, undoes cairo's premultiplied alpha pixel by pixel, and then
 * gives transparent pixels a colour from beside them. The library objects sit in Owned wrappers,
 * so they are released when an exception leaves halfway.
 */
#include "tools/art/Bitmap.h"

#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

// Needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/Owned.h"

namespace art {
namespace {

constexpr int JPEG_QUALITY = 93;
constexpr unsigned OPAQUE = 255;

using platform::Owned;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;

// Takes ownership of the error and frees it as the exception leaves, by which time runtime_error
// has copied the message.
[[noreturn]] void fail(GError* error) {
    const Owned<GError, g_error_free> owned(error);
    throw std::runtime_error(owned->message);
}

Surface draw(const std::string& svg, const std::filesystem::path& location) {
    // The stream reads the text in place without copying it, so svg must outlive the stream.
    const Owned<GInputStream, g_object_unref> stream(
        g_memory_input_stream_new_from_data(svg.data(), std::ssize(svg), nullptr));
    // References in the drawing to other files are resolved against this location.
    const Owned<GFile, g_object_unref> base(g_file_new_for_path(location.c_str()));
    GError* error = nullptr;
    const Owned<RsvgHandle, g_object_unref> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!handle) fail(error);

    RsvgRectangle area{};
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &area.width, &area.height)) {
        throw std::runtime_error("the drawing has no width and height");
    }
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(area.width),
                                               static_cast<int>(area.height)));
    const Owned<cairo_t, cairo_destroy> canvas(cairo_create(surface.get()));
    if (!rsvg_handle_render_document(handle.get(), canvas.get(), &area, &error)) fail(error);
    // Cairo must finish any pending drawing before render() reads the surface's memory directly.
    cairo_surface_flush(surface.get());
    return surface;
}

Bitmap::Pixel unpremultiply(std::uint32_t argb) {
    const unsigned alpha = argb >> 24U;
    // Without this, the division below would be by zero.
    if (alpha == 0) return {};
    const auto channel = [&](unsigned shift) {
        // Adding half of alpha rounds to the nearest: a stored 64 under alpha 128 gives (64 * 255
        // + 64) / 128 = 128. A premultiplied channel is at most alpha, so the result stays within
        // 255.
        return static_cast<std::uint8_t>((((argb >> shift) & OPAQUE) * OPAQUE + alpha / 2) / alpha);
    };
    return {channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha)};
}

}  // namespace

// The cast makes the product a size_t before it can overflow an int, and the vector zeroes its
// pixels, which makes them transparent.
Bitmap::Bitmap(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height) {}

Bitmap Bitmap::render(const std::string& svg, const std::filesystem::path& location) {
    const Surface surface = draw(svg, location);
    Bitmap bitmap(cairo_image_surface_get_width(surface.get()),
                  cairo_image_surface_get_height(surface.get()));
    // Rows of four-byte pixels need no padding, so cairo's follow each other without a gap.
    const unsigned char* next = cairo_image_surface_get_data(surface.get());
    for (Pixel& pixel : bitmap.m_pixels) {
        std::uint32_t argb = 0;
        // Cairo keeps a pixel as one 32-bit number in the machine's byte order, so copying it
        // whole lets the shifts in unpremultiply work on any machine.
        std::memcpy(&argb, next, sizeof argb);
        next += sizeof argb;
        pixel = unpremultiply(argb);
    }
    if (std::ranges::none_of(bitmap.m_pixels, &Pixel::alpha)) {
        throw std::runtime_error("the picture is empty");
    }
    bitmap.spreadColours();
    return bitmap;
}

// Works in place, yet colour spreads by one pixel only: a filled pixel keeps alpha 0, and so is
// never chosen as the strongest for the next. A pixel with no visible neighbour becomes black.
void Bitmap::spreadColours() {
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (at(x, y).alpha != 0) continue;
            Pixel strongest{};
            for (int j = std::max(y - 1, 0); j <= std::min(y + 1, m_height - 1); ++j) {
                for (int i = std::max(x - 1, 0); i <= std::min(x + 1, m_width - 1); ++i) {
                    // Of neighbours with alpha 40 and 200, the second gives the colour; on a tie
                    // the first one met stays.
                    if (at(i, j).alpha > strongest.alpha) strongest = at(i, j);
                }
            }
            at(x, y) = {strongest.red, strongest.green, strongest.blue, 0};
        }
    }
}

void Bitmap::save(const std::filesystem::path& path) const {
    if (path.extension() == ".jpg") {
        saveJpeg(path);
    } else {
        savePng(path);
    }
}

void Bitmap::savePng(const std::filesystem::path& path) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = m_width;
    image.height = m_height;
    image.format = PNG_FORMAT_RGBA;
    // Unfiltered rows make a larger file, but one that the game decodes in half the time.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // The row stride of 0 tells libpng that rows follow each other without gaps, as they do in
    // m_pixels.
    if (png_image_write_to_file(&image, path.c_str(), 0, m_pixels.data(), 0, nullptr) == 0) {
        throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
    }
}

void Bitmap::saveJpeg(const std::filesystem::path& path) const {
    const Owned<std::FILE, std::fclose> file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot write " + path.string());

    // On an error the standard handler prints the reason and ends the program, failing the build.
    jpeg_error_mgr errors{};
    jpeg_compress_struct jpeg{};
    // The error handler must be in place before the compressor is created, since creating it can
    // already report an error.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file.get());
    jpeg.image_width = m_width;
    jpeg.image_height = m_height;
    jpeg.input_components = sizeof(Pixel);
    // The fourth byte is skipped, so alpha is dropped, not blended: a transparent pixel comes out
    // in its bare colour.
    jpeg.in_color_space = JCS_EXT_RGBX;
    // Needs the colour space set above, and resets the other settings, so quality, coding and
    // sampling must follow it.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, JPEG_QUALITY, TRUE);
    jpeg.optimize_coding = TRUE;
    // Colour at full resolution: halved, it smears around gold lettering on indigo.
    jpeg.comp_info[0].h_samp_factor = 1;
    jpeg.comp_info[0].v_samp_factor = 1;

    jpeg_start_compress(&jpeg, TRUE);
    std::vector<JSAMPLE> row(m_width * sizeof(Pixel));
    for (int y = 0; y < m_height; ++y) {
        // libjpeg takes rows through a non-const pointer, so each is copied out of this const
        // image.
        std::memcpy(row.data(), &at(0, y), row.size());
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&jpeg, &rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
}

}  // namespace art
