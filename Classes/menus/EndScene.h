#pragma once

#include <memory>

#include "Classes/MenuScene.h"
#include "engine/Button.h"
#include "engine/services/HttpTransport.h"

namespace game {

/// The end of a free-mode game. It posts the points to the score server and, once that has
/// confirmed them, gives way to the server's page for them.
class EndScene final : public MenuScene {
public:
    explicit EndScene(int score);

private:
    void initView() override;
    void onLeave() override { present = nullptr; }
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    /// The reply can come at any time; `sender` has expired if the screen has been left by then.
    static void onHttpRequestCompleted(const std::weak_ptr<EndScene*>& sender,
                                       const engine::HttpResponse& response);
    void goPage(float elapsed);

    int gameScore;
    /// Exists for as long as the player is on this screen.
    std::shared_ptr<EndScene*> present = std::make_shared<EndScene*>(this);
};

}  // namespace game
