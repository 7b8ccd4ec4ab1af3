/*
 * Loads a page as an image with links, shows the part scrolled to and follows a tapped link.
 * load() posts to the frame loop, where start() asks the callbacks and sends the request; the
 * result is posted back through later() and ends in show() and report(). A touch either scrolls,
 * by cutting a new part from the page, or loads the link beneath it.
 */
#include "engine/WebView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {
namespace {

/// A finger that strays no further than this is tapping.
constexpr float TAP_SLOP = 12;
constexpr float SCROLL_BAR_WIDTH = 6;
constexpr Color SCROLL_BAR_COLOR{190, 190, 210, 150};

}  // namespace

// Posted work holds the view weakly, so it does not keep the view alive, and is dropped if the
// view is gone or has no parent when its turn comes.
void WebView::later(const std::weak_ptr<Node>& view, Mailbox& loop,
                    std::function<void(WebView&)> work) {
    loop.post([view, work = std::move(work)] {
        const std::shared_ptr<Node> alive = view.lock();
        if (alive && alive->parent() != nullptr) work(static_cast<WebView&>(*alive));
    });
}

void WebView::load(std::string url) {
    later(weak_from_this(), *frameLoop(),
          [url = std::move(url)](WebView& view) { view.start(url); });
}

void WebView::start(const std::string& url) {
    if (!m_scriptPrefix.empty() && url.starts_with(m_scriptPrefix)) return;
    if (m_callbacks.shouldStart && !m_callbacks.shouldStart(url)) return;

    // A load that has been overtaken may have posted its end already; its number gives it away.
    const auto finish = [url, number = ++m_loadNumber, self = weak_from_this(), loop = frameLoop()](
                            bool loaded, const std::shared_ptr<Page>& page) {
        later(self, *loop, [url, number, loaded, page](WebView& view) {
            if (number != view.m_loadNumber) return;
            view.m_load = nullptr;
            if (page) view.show(std::move(*page));
            view.report(url, loaded);
        });
    };

    const auto width = static_cast<int>(contentSize().width);
    const auto height = static_cast<int>(std::ceil(contentSize().height));
    // With no area to lay a page out in, the address is only fetched and its outcome reported.
    if (width <= 0 || height <= 0) {
        services().http.send(
            {HttpRequest::Type::Get, url, "", ""},
            [finish](const HttpResponse& reply) { finish(reply.succeeded, nullptr); });
        return;
    }
    m_load = services().pages.load(url, width, height, [finish](std::optional<Page> page) {
        // A std::function must be able to copy what it holds, so a shared pointer carries the page
        // and spares copying its image.
        finish(page.has_value(), page ? std::make_shared<Page>(std::move(*page)) : nullptr);
    });
}

void WebView::report(const std::string& url, bool loaded) const {
    const auto& callback = loaded ? m_callbacks.didFinish : m_callbacks.didFail;
    if (callback) callback(url);
}

void WebView::show(Page page) {
    const float viewHeight = contentSize().height;
    // A view 400 high on a page of 1000 gives 0.4 and a bar 160 high.
    const float share = viewHeight / static_cast<float>(page.image.height);
    m_scrollBar = share < 0.99F ? makePanel({SCROLL_BAR_WIDTH, viewHeight * share},
                                            SCROLL_BAR_WIDTH / 2, SCROLL_BAR_COLOR)
                                : nullptr;
    m_links = std::move(page.links);
    m_page = makeFrame("page", std::move(page.image));
    scrollTo(0);
}

void WebView::scrollTo(float offset) {
    if (!m_page) return;
    const float height = std::ceil(contentSize().height);
    // The inner max keeps the upper limit from going negative on a page shorter than the view.
    m_scroll = std::clamp(offset, 0.F, std::max(m_page->size().height - height, 0.F));
    m_visiblePart = cutFrame(
        m_page, {0, static_cast<int>(m_scroll), m_page->rect.width, static_cast<int>(height)});
}

void WebView::onTouch(TouchEventType type, Vec2 point) {
    if (type == TouchEventType::Began) {
        m_pressedAt = point;
        m_scrollAtPress = m_scroll;
        m_dragged = false;
    }
    const Vec2 moved = point - m_pressedAt;
    // Once dragged, a touch stays so until the next begins, so bringing the finger back does not
    // make it a tap.
    m_dragged = m_dragged || std::hypot(moved.x, moved.y) > TAP_SLOP;
    if (m_dragged) {
        scrollTo(m_scrollAtPress + moved.y);
    } else if (type == TouchEventType::Ended) {
        followLinkAt(toLocal(point));
    }
}

void WebView::followLinkAt(Vec2 local) {
    // Nodes count y upwards and the page downwards: in a view 400 high, scrolled by 100, a touch
    // at y 350 is 400 - 350 + 100 = 150 down the page.
    const Vec2 onPage{local.x, contentSize().height - local.y + m_scroll};
    const auto link = std::ranges::find_if(m_links, [onPage](const Page::Link& candidate) {
        const auto& [x, y, width, height] = candidate.area;
        return Rect{pointAt(x, y), sizeOf(width, height)}.contains(onPage);
    });
    if (link != m_links.end()) load(link->url);
}

void WebView::drawSelf(Canvas& canvas, const Transform& toScene) {
    if (!m_visiblePart) return;
    canvas.topmost.push_back({m_visiblePart, toScene});
    if (!m_scrollBar) return;
    const auto [width, height] = contentSize();
    // For a view of 400 and a page of 1000, scrolling to the limit of 600 puts the bar's top at
    // 160 and its foot at 0.
    const float top = height * (1 - m_scroll / m_page->size().height);
    const Vec2 corner{width - 2 * SCROLL_BAR_WIDTH, top - m_scrollBar->size().height};
    canvas.topmost.push_back({m_scrollBar, toScene * Transform::translation(corner)});
}

}  // namespace engine
