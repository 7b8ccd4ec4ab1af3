/*
 * Shows a web page and switches between three views of it: loading, loaded and failed. `initView`
 * builds the web view, the loading animation and the failure notice once, and the web view's
 * callbacks then only toggle their visibility. The start callback resets all three, so a later
 * load, such as a followed link, clears an earlier failure. Log lines carry the address without
 * its query.
 */
#include "Classes/menus/WebPageScene.h"

#include "Classes/Navigation.h"
#include "Classes/menus/Addresses.h"
#include "Classes/menus/MenuViews.h"
#include "engine/Engine.h"
#include "engine/MessageBox.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_BACK = 304;
constexpr float HEADER_HALF_HEIGHT = 62;
constexpr float PAGE_SHARE_OF_HEIGHT = 0.8F;
constexpr float LOADING_FRAME_TIME = 0.1F;

constexpr const char* FAILURE_TITLE = "Page unavailable";
constexpr const char* FAILURE_TEXT =
    "It could not be reached, or had nothing to show. Check your connection, and try again later.";
constexpr float FAILURE_TITLE_ROOM = 96;
constexpr float FAILURE_TEXT_MARGIN = 44;

/// A card like the message box's, without its button: the way back is the screen's own.
std::shared_ptr<Node> makeFailureNotice(Vec2 centre) {
    using namespace messageBox;
    auto notice = std::make_shared<Node>();
    auto text = std::make_shared<Label>(
        FAILURE_TEXT, TextStyle{DISPLAY_FONT, TEXT_SIZE, WHITE, TEXT_WIDTH}, centre);
    // The text is made first because its wrapped height decides the card's. A text 100 high gives
    // 96 + 100 + 44 = 240.
    const float height = FAILURE_TITLE_ROOM + text->textSize().height + FAILURE_TEXT_MARGIN;
    const Size box{WIDTH, height};
    notice->addChild(std::make_shared<Sprite>(makePanel(box, CORNER, RIM), centre));
    // The rim is what the larger panel leaves uncovered. The inner corner radius shrinks by the
    // rim's width, which keeps the rim even round the corners.
    notice->addChild(std::make_shared<Sprite>(
        makePanel({WIDTH - 2 * RIM_WIDTH, height - 2 * RIM_WIDTH}, CORNER - RIM_WIDTH, GROUND),
        centre));
    notice->addChild(std::make_shared<Label>(FAILURE_TITLE,
                                             TextStyle{DISPLAY_FONT, TITLE_SIZE, RIM},
                                             centre + Vec2{0, (height - FAILURE_TITLE_ROOM) / 2}));
    // Centres the text in what the title leaves free. In a card 240 high it moves down by 26 and
    // so reaches from 24 above the centre to 76 below it, which leaves the margin of 44.
    text->setPosition(centre - Vec2{0, (FAILURE_TITLE_ROOM - FAILURE_TEXT_MARGIN) / 2});
    notice->addChild(std::move(text));
    notice->setVisible(false);
    return notice;
}

}  // namespace

void WebPageScene::initView() {
    const auto [width, height] = windowSize();
    addChild(fileSprite("web_header.png", {width / 2, height - HEADER_HALF_HEIGHT}));

    webView = std::make_shared<WebView>();
    webView->load(url);
    webView->setPosition({320, 570});
    webView->setContentSize({width, height * PAGE_SHARE_OF_HEIGHT});
    webView->setCallbacks({std::bind_front(&WebPageScene::onWebShouldStartLoading, this),
                           std::bind_front(&WebPageScene::onWebDidFinishLoading, this),
                           std::bind_front(&WebPageScene::onWebDidFailLoading, this)});
    addChild(webView);

    addMenuButton(*this, "b_back", {50, 1070}, TAG_BACK,
                  std::bind_front(&WebPageScene::touchButton, this));
    loadingSprite = &addChild(
        loopingSprite(frameFamily("effect_loading_", 15), LOADING_FRAME_TIME, windowCentre()), 10);
    // The callbacks use this pointer and `loadingSprite` unchecked, so both must be set before the
    // first callback runs.
    failureNotice = &addChild(makeFailureNotice(webView->position()), 10);
}

bool WebPageScene::onWebShouldStartLoading(const std::string& address) {
    logLine("Started Loading , url is %s", addresses::withoutQuery(address).c_str());
    webView->setVisible(false);
    loadingSprite->setVisible(true);
    failureNotice->setVisible(false);
    // True lets the load go on.
    return true;
}

void WebPageScene::onWebDidFinishLoading(const std::string& address) {
    logLine("Finish Loading , url is %s", addresses::withoutQuery(address).c_str());
    webView->setVisible(true);
}

// The page needs no hiding here, since the start callback has already hidden it.
void WebPageScene::onWebDidFailLoading(const std::string& address) {
    logLine("fail Loading , url is %s", addresses::withoutQuery(address).c_str());
    loadingSprite->setVisible(false);
    failureNotice->setVisible(true);
}

void WebPageScene::touchButton(Button& /*sender*/, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    // The `webView` member keeps the view alive past this, so that `onLeave` can still call it.
    // The raw pointers to the animation and the notice keep nothing alive and must not be used
    // afterwards.
    removeAllChildren();
    buttonDefaultEffect();
    goToTitle(*this, FADE_DOWN);
}

}  // namespace game
