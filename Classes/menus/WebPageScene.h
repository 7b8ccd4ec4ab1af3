#pragma once

#include <string>

#include "Classes/MenuScene.h"
#include "engine/Button.h"
#include "engine/WebView.h"

namespace game {

/// A web page under a header. The page is hidden while it loads, and the loading animation behind
/// it shows; if that fails, a notice in its place says so.
class WebPageScene : public MenuScene {
protected:
    explicit WebPageScene(std::string address) : url(std::move(address)) {}

private:
    void initView() override;
    void onLeave() override { webView->removeFromParent(); }
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    bool onWebShouldStartLoading(const std::string& address);
    void onWebDidFinishLoading(const std::string& address);
    void onWebDidFailLoading(const std::string& address);

    std::string url;
    engine::Sprite* loadingSprite = nullptr;
    engine::Node* failureNotice = nullptr;
    std::shared_ptr<engine::WebView> webView;
};

}  // namespace game
