/*
 * Turns the bytes of a picture file into a cairo surface. The first bytes choose the decoder, the
 * size is checked as soon as the header is known, and the decoded pixels are then copied into
 * cairo's format. A failure at any of these steps gives a null surface.
 */
#include "platform/page/Picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform::page {
namespace {

/// The decoder is chosen here, not by the library: some of its others follow references to files.
const char* formatOf(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG")) return "png";
    if (bytes.starts_with("\xFF\xD8\xFF")) return "jpeg";
    return nullptr;
}

/// Called once the header is read. A size of zero makes the decoder give up.
void refuseIfHuge(GdkPixbufLoader* loader, int width, int height, const std::int64_t* maxPixels) {
    // Widened before multiplying: 50000 by 50000 is 2.5 billion, more than an int holds.
    if (std::int64_t{width} * height > *maxPixels) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

/// Cairo wants 0xAARRGGBB with the colours multiplied by alpha.
std::uint32_t premultiplied(const guint8* rgb, std::uint32_t alpha) {
    // A colour of 200 at alpha 128 becomes 200 * 128 / 255 = 100. At alpha 255 it stays as it is.
    const auto scaled = [alpha](guint8 colour) { return colour * alpha / G_MAXUINT8; };
    return alpha << 24 | scaled(rgb[0]) << 16 | scaled(rgb[1]) << 8 | scaled(rgb[2]);
}

Surface toSurface(const GdkPixbuf* decoded) {
    const int width = gdk_pixbuf_get_width(decoded);
    const int height = gdk_pixbuf_get_height(decoded);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // On failure cairo returns a surface in an error state, not a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;

    const int channels = gdk_pixbuf_get_n_channels(decoded);
    const bool hasAlpha = gdk_pixbuf_get_has_alpha(decoded) != FALSE;
    // The target is filled straight through, since ARGB32 rows have no padding. Source rows may
    // have some, so each starts at its own rowstride.
    auto* target = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface.get()));
    for (std::ptrdiff_t y = 0; y < height; ++y) {
        const guint8* source =
            gdk_pixbuf_read_pixels(decoded) + y * gdk_pixbuf_get_rowstride(decoded);
        for (int x = 0; x < width; ++x, source += channels) {
            *target++ = premultiplied(source, hasAlpha ? source[3] : G_MAXUINT8);
        }
    }
    // Cairo has to be told of pixels that were written without it.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace

Surface decodePicture(std::string_view bytes, std::int64_t maxPixels) {
    const char* format = formatOf(bytes);
    if (format == nullptr) return nullptr;
    const Owned<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(format, nullptr));
    if (!loader) return nullptr;
    // The handler gets the address of our parameter, which outlives the loader.
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(refuseIfHuge), &maxPixels);

    const auto* data = reinterpret_cast<const guchar*>(bytes.data());
    // A failed write closes the loader itself, so close is skipped then. Closing finishes the
    // decoding and reports a file that breaks off early.
    if (gdk_pixbuf_loader_write(loader.get(), data, bytes.size(), nullptr) == FALSE ||
        gdk_pixbuf_loader_close(loader.get(), nullptr) == FALSE) {
        return nullptr;
    }
    // The loader owns this pixbuf, so it is copied before the loader goes.
    const GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    return decoded != nullptr ? toSurface(decoded) : nullptr;
}

}  // namespace platform::page
