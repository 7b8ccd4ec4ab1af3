#pragma once

#include <memory>

#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace game {

/// One square segment of a SnakeSprite.
class BodyScene : public engine::Sprite {
public:
    static std::shared_ptr<BodyScene> createBody(engine::Vec2 position, engine::Size size);
    static std::shared_ptr<BodyScene> createBody(int x, int y, engine::Size size) {
        return createBody(engine::pointAt(x, y), size);
    }

    /// Places the segment and gives it its square.
    void enemyInit(engine::Vec2 position, engine::Size size);
};

}  // namespace game
