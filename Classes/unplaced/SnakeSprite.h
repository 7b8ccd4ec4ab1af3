#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Classes/foundation/Codes.h"
#include "Classes/unplaced/BodyScene.h"

namespace game {

/// A free-standing snake of coloured squares, which walks until it meets itself or leaves its
/// field.
class SnakeSprite : public engine::Sprite {
public:
    /// The head comes first.
    using Bodys = std::vector<std::shared_ptr<BodyScene>>;

    static std::shared_ptr<SnakeSprite> createSnake(int snakeNumber);
    /// Gives the snake its head.
    void enemyInit(int snakeNumber);

    bool start();
    /// Stops for good, and lets go of the body list.
    void end();
    void run(float elapsed);
    bool GameOver() const;

    Direct getDirect() const { return direct; }
    void setDirect(Direct heading) { direct = heading; }
    /// Where the latest step left the head; not the position of the snake's own node.
    engine::Vec2 getPosition() const { return headPosition; }
    void setPosition(engine::Vec2 position) { headPosition = position; }
    const Bodys& getBodys() const { return bodys; }
    void setBodys(Bodys segments) { bodys = std::move(segments); }
    std::shared_ptr<BodyScene> getFood() const { return food; }
    void setFood(std::shared_ptr<BodyScene> segment) { food = std::move(segment); }

    std::function<void(SnakeSprite&, void*)> onMove;
    std::function<void(void*)> onGameOver;

private:
    int number = 0;
    Bodys bodys;
    Direct direct = DIRECT_UP;
    engine::Vec2 headPosition;
    std::shared_ptr<BodyScene> food;
};

}  // namespace game
