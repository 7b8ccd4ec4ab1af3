#pragma once

#include <optional>

#include "engine/services/PageRenderer.h"
#include "platform/net/PageChannel.h"

namespace platform::page {

/// Fetches, lays out and paints a page. One that is wider than the view is shrunk to fit; one that
/// is higher than `PageChannel::MAX_HEIGHT` is cut off.
std::optional<engine::Page> layOutPage(const PageOrder& order);

}  // namespace platform::page
