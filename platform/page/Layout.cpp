#include "platform/page/Layout.h"

#include <algorithm>
#include <cmath>

#include "DefaultStyle.h"
#include "platform/page/Container.h"
#include "platform/page/Encoding.h"
#include "platform/page/Links.h"

namespace platform::page {
namespace {

/// Shrunk any further, nothing of a page could be read; what is wider still is cut off.
constexpr int MAX_SHRINK = 4;

/// Lays the document out in a view as wide as it needs; returns the scale that fits it to ours.
double fit(litehtml::document& document, Container& container, const PageOrder& order) {
    document.render(order.width);
    if (document.width() <= order.width) return 1;

    const int width = std::min(document.width(), order.width * MAX_SHRINK);
    container.setView(width, order.height * width / order.width);
    document.render(width);
    return static_cast<double>(order.width) / width;
}

}  // namespace

void prepareToLayOut() { Container::prepareFonts(); }

engine::Page layOutPage(const PageOrder& order, Parts& parts) {
    Container container(parts, order.url);
    container.setView(order.width, order.height);
    litehtml::context context;
    context.load_master_stylesheet(DEFAULT_STYLE);
    const std::string html = toUtf8(order.document, order.contentType);
    const auto document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
    const double scale = fit(*document, container, order);

    engine::Page page;
    engine::Image& image = page.image;
    image.width = order.width;
    image.height = std::clamp(static_cast<int>(std::lround(document->height() * scale)),
                              order.height, PageChannel::MAX_HEIGHT);
    Canvas canvas(image, scale);
    const auto unscaled = [scale](int pixels) { return static_cast<int>(pixels / scale); };
    container.paint(*document, canvas, {0, 0, unscaled(image.width), unscaled(image.height)});
    page.links = findLinks(*document, container.baseUrl(), image, scale);
    return page;
}

}  // namespace platform::page
