#pragma once

#include "Classes/MenuScene.h"
#include "engine/Button.h"

namespace game {

/// The lobby: the story in pictures, and the ways to the stages and to free mode.
class PlayRobScene final : public MenuScene {
public:
    explicit PlayRobScene(int /*unused*/) { init(); }

private:
    void initView() override;
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    engine::Sprite* storyAniSprite = nullptr;
};

}  // namespace game
