#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Mailbox.h"
#include "engine/Node.h"
#include "engine/services/PageRenderer.h"

namespace engine {

/// Shows a web page fitted to its rectangle, centred on its position and over everything else that
/// its scene draws. The page scrolls by drag and wheel, and its links can be tapped. A view of zero
/// size only fetches.
class WebView : public Node {
public:
    /// All are called on the frame loop, and only while the view has a parent.
    struct Callbacks {
        std::function<bool(const std::string& url)> shouldStart;  ///< False refuses the load.
        std::function<void(const std::string& url)> didFinish;
        std::function<void(const std::string& url)> didFail;
    };

    WebView() { setAnchor(CENTRE_ANCHOR); }

    /// The load starts with the next frame, so size and callbacks may still be set after this.
    void load(std::string url);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    /// Addresses of this scheme are a page's calls to the app, and are never loaded.
    void setScriptScheme(const std::string& scheme) { m_scriptPrefix = scheme + ":"; }

    bool claimsTouch(Vec2 point) const override { return m_page && covers(point); }
    void onTouch(TouchEventType type, Vec2 point) override;
    void onScroll(float distance) override { scrollTo(m_scroll - distance); }

protected:
    void drawSelf(Canvas& canvas, const Transform& toScene) override;

private:
    /// Does `work` on the frame loop, if the view is still in use by then. Any thread may call.
    static void later(const std::weak_ptr<Node>& view, Mailbox& loop,
                      std::function<void(WebView&)> work);

    void start(const std::string& url);
    void report(const std::string& url, bool loaded) const;
    void show(Page page);
    void scrollTo(float offset);
    void followLinkAt(Vec2 local);

    Callbacks m_callbacks;
    std::string m_scriptPrefix;
    std::unique_ptr<PageRenderer::Load> m_load;
    unsigned m_loadNumber = 0;

    FrameRef m_page;
    FrameRef m_visiblePart;
    FrameRef m_scrollBar;
    std::vector<Page::Link> m_links;
    float m_scroll = 0;  ///< How much of the page lies above the view.

    Vec2 m_pressedAt;
    float m_scrollAtPress = 0;
    bool m_dragged = false;
};

}  // namespace engine
