#pragma once

#include "engine/services/PageRenderer.h"
#include "platform/net/PageChannel.h"
#include "platform/page/Parts.h"

namespace platform::page {

/// Readies what painting reads from files, such as the fonts' configuration, while nothing of a
/// page has been seen.
void prepareToLayOut();

/// Lays out and paints the page of an order. One that is wider than the view is shrunk to fit; one
/// that is higher than `PageChannel::MAX_HEIGHT` is cut off.
engine::Page layOutPage(const PageOrder& order, Parts& parts);

}  // namespace platform::page
