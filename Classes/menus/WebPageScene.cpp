#include "Classes/menus/WebPageScene.h"

#include "Classes/Navigation.h"
#include "Classes/menus/Addresses.h"
#include "Classes/menus/MenuViews.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_BACK = 304;
constexpr float HEADER_HALF_HEIGHT = 62;
constexpr float PAGE_SHARE_OF_HEIGHT = 0.8F;
constexpr float LOADING_FRAME_TIME = 0.1F;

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
                           onWebDidFailLoading});
    addChild(webView);

    addMenuButton(*this, "b_back", {50, 1070}, TAG_BACK,
                  std::bind_front(&WebPageScene::touchButton, this));
    loadingSprite = &addChild(
        loopingSprite(frameFamily("effect_loading_", 15), LOADING_FRAME_TIME, windowCentre()), 10);
}

bool WebPageScene::onWebShouldStartLoading(const std::string& address) {
    logLine("Started Loading , url is %s", addresses::withoutQuery(address).c_str());
    webView->setVisible(false);
    return true;
}

void WebPageScene::onWebDidFinishLoading(const std::string& address) {
    logLine("Finish Loading , url is %s", addresses::withoutQuery(address).c_str());
    webView->setVisible(true);
}

void WebPageScene::onWebDidFailLoading(const std::string& address) {
    logLine("fail Loading , url is %s", addresses::withoutQuery(address).c_str());
}

void WebPageScene::touchButton(Button& /*sender*/, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    removeAllChildren();
    buttonDefaultEffect();
    goToTitle(*this, FADE_DOWN);
}

}  // namespace game
