#pragma once

#include <memory>

#include "Classes/foundation/BaseScene.h"
#include "engine/Button.h"

namespace game {

/// The title menu. Every arrival builds a new one, which starts the music afresh.
class MainScene final : public BaseScene {
public:
    static std::shared_ptr<MainScene> create();
    /// A new scene that holds a new title menu.
    static std::shared_ptr<engine::Scene> scene() { return engine::Scene::of(create()); }

private:
    bool init() override;
    void initValue();
    void mainView();
    void touchButton(engine::Button& sender, engine::TouchEventType type);
};

}  // namespace game
