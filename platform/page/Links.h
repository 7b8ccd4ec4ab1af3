#pragma once

#include <litehtml/litehtml.h>

#include <string>
#include <vector>

#include "engine/services/PageRenderer.h"

namespace platform::page {

/// Where the links of a laid-out document lie in its `image`, which was painted at `scale`.
/// A link that runs over several lines has an area for each.
std::vector<engine::Page::Link> findLinks(litehtml::document& document, const std::string& baseUrl,
                                          const engine::Image& image, double scale);

}  // namespace platform::page
