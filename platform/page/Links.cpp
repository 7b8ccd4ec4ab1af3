/*
 * Finds the areas of a painted page that belong to its links. For each anchor whose address can be
 * carried, the boxes of its contents are gathered, with neighbouring words joined, then scaled to
 * image pixels and clipped. Boxes are in the document's own units until areaOf converts them.
 */
#include "platform/page/Links.h"

#include <algorithm>
#include <cmath>

#include "platform/net/PageChannel.h"
#include "platform/page/Address.h"

namespace platform::page {
namespace {

using Boxes = std::vector<litehtml::position>;

/// Adds a box, or widens the last one if this is the next word on its line.
void append(Boxes& boxes, const litehtml::position& box) {
    if (!boxes.empty()) {
        litehtml::position& last = boxes.back();
        // A word from 10 to 40 followed by one from 40 to 60 on the same line becomes a single box
        // from 10 to 60.
        if (last.y == box.y && last.height == box.height && last.right() == box.left()) {
            last.width += box.width;
            return;
        }
    }
    boxes.push_back(box);
}

/// An inline element has no box of its own: it lies wherever its words and pictures do.
void collectBoxes(const litehtml::element& element, Boxes& boxes) {
    if (!element.is_visible()) return;
    if (element.get_display() == litehtml::display_inline && !element.is_replaced()) {
        const auto count = static_cast<int>(element.get_children_count());
        for (int child = 0; child < count; ++child) collectBoxes(*element.get_child(child), boxes);
        return;
    }
    litehtml::position box = element.get_placement();
    // The placement covers the content alone; padding and borders belong to the clickable area
    // too.
    box += element.get_paddings();
    box += element.get_borders();
    append(boxes, box);
}

// An element under a hidden ancestor need not be hidden itself, so the whole chain of parents is
// checked, up to the null above the root.
bool isLaidOut(const litehtml::element::ptr& element) {
    return !element ||
           (element->get_display() != litehtml::display_none && isLaidOut(element->parent()));
}

/// The part of a box that lies within the image.
engine::PixelRect areaOf(const litehtml::position& box, const engine::Image& image, double scale) {
    const auto pixel = [scale](int position, int most) {
        return std::clamp(static_cast<int>(std::lround(position * scale)), 0, most);
    };
    // Edges are rounded, not sizes, so boxes that touch still touch when scaled. At a scale of
    // 0.5, a box from 3 to 7 runs from 2 to 4. One wholly outside the image ends up with no width
    // or height, and findLinks drops it.
    const int x = pixel(box.left(), image.width);
    const int y = pixel(box.top(), image.height);
    return {x, y, pixel(box.right(), image.width) - x, pixel(box.bottom(), image.height) - y};
}

}  // namespace

std::vector<engine::Page::Link> findLinks(litehtml::document& document, const std::string& baseUrl,
                                          const engine::Image& image, double scale) {
    std::vector<engine::Page::Link> links;
    for (const litehtml::element::ptr& anchor : document.root()->select_all("a[href]")) {
        const std::string url = resolveAddress(baseUrl, anchor->get_attr("href", ""));
        if (!PageChannel::carries(url) || !isLaidOut(anchor)) continue;

        Boxes boxes;
        collectBoxes(*anchor, boxes);
        for (const litehtml::position& box : boxes) {
            // The limit counts areas, not anchors, so the last link may lose some of its lines.
            if (links.size() == PageChannel::MAX_LINKS) return links;
            const engine::PixelRect area = areaOf(box, image, scale);
            if (area.width > 0 && area.height > 0) links.push_back({area, url});
        }
    }
    return links;
}

}  // namespace platform::page
