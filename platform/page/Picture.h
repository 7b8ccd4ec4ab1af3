#pragma once

#include <cairo.h>

#include <cstdint>
#include <string_view>

#include "platform/page/Owned.h"

namespace platform::page {

using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;

/// Decodes a PNG or JPEG file. Null if it is neither, is damaged, or has more than `maxPixels`.
Surface decodePicture(std::string_view bytes, std::int64_t maxPixels);

}  // namespace platform::page
