/*
 * Makes a snake segment as a sprite with a coloured layer as its child, so that moving the sprite
 * moves the square. enemyInit is meant to run once, since each call adds another layer.
 */
#include "Classes/unplaced/BodyScene.h"

using namespace engine;

namespace game {

std::shared_ptr<BodyScene> BodyScene::createBody(Vec2 position, Size size) {
    auto segment = std::make_shared<BodyScene>();
    segment->enemyInit(position, size);
    return segment;
}

void BodyScene::enemyInit(Vec2 position, Size size) {
    constexpr Color SEGMENT_COLOR{200, 0, 100};
    setContentSize(size);
    setPosition(position);
    addChild(std::make_shared<ColorLayer>(SEGMENT_COLOR, size));
}

}  // namespace game
