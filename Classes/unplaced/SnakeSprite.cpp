/*
 * Runs a snake on its own timer: each step moves the body, then the head, and then checks for the
 * end. When the game is over the timer stops and the list is emptied before onGameOver is called,
 * so that callback finds no segments.
 */
#include "Classes/unplaced/SnakeSprite.h"

#include <algorithm>

#include "Classes/foundation/Heading.h"

using namespace engine;

namespace game {
namespace {

constexpr float SEGMENT_SIZE = 20;
constexpr float FIELD_SIZE = 640;
constexpr float STEP_TIME = 0.2F;
// The middle of a 20-point cell. Sixteen steps reach 630, still inside; the seventeenth reaches
// 650 and ends the game.
constexpr Vec2 START{310, 310};

}  // namespace

std::shared_ptr<SnakeSprite> SnakeSprite::createSnake(int snakeNumber) {
    auto snake = std::make_shared<SnakeSprite>();
    snake->enemyInit(snakeNumber);
    return snake;
}

void SnakeSprite::enemyInit(int snakeNumber) {
    number = snakeNumber;
    bodys = {BodyScene::createBody(START, {SEGMENT_SIZE, SEGMENT_SIZE})};
    addChild(bodys.front());
}

bool SnakeSprite::start() {
    schedule(&SnakeSprite::run, STEP_TIME);
    return true;
}

void SnakeSprite::end() {
    unschedule(&SnakeSprite::run);
    // The squares remain children of the snake; only the list is dropped.
    bodys.clear();
}

void SnakeSprite::run(float /*elapsed*/) {
    // With no segments, size() - 1 below would wrap round to a huge index.
    if (bodys.empty()) return;
    for (std::size_t i = bodys.size() - 1; i > 0; --i)
        bodys[i]->setPosition(bodys[i - 1]->position());
    headPosition = bodys.front()->position() + headingOf(direct).step * SEGMENT_SIZE;
    bodys.front()->setPosition(headPosition);

    if (!GameOver()) return;
    end();
    if (onGameOver) onGameOver(nullptr);
}

bool SnakeSprite::GameOver() const {
    if (bodys.empty()) return true;
    const Vec2 head = bodys.front()->position();
    // The head counts itself once, so only a second match is a collision.
    return std::ranges::count(bodys, head, &Node::position) > 1 || std::min(head.x, head.y) <= 0 ||
           std::max(head.x, head.y) >= FIELD_SIZE;
}

}  // namespace game
