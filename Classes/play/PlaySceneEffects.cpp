// The animations that play once on the effect layer.

#include "Classes/play/PlayScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

// Ties the points to the picture that shows them, so that one random index picks both and the
// player sees the amount that was paid.
struct JewelBonus {
    int points;
    const char* picture;
};
/// The second picture reads 200, in spite of its name.
constexpr std::array<JewelBonus, 4> JEWEL_BONUS{{{100, "bonus_num_100.png"},
                                                 {200, "bonus_num_300.png"},
                                                 {500, "bonus_num_500.png"},
                                                 {700, "bonus_num_700.png"}}};
// The points picture is appended this many times, so it stays in view for four frame times after
// the nine jewel frames.
constexpr std::size_t BONUS_PICTURE_FRAMES = 4;

}  // namespace

// The sound depends on the settings, but the step stops and eatCount goes up either way, because
// both happen in playEatAnimation and its end callback.
void PlayScene::addEffect(Vec2 position, float frameTime) {
    if (settings->eatHitSound) hitEffect();
    playEatAnimation(frameFamily("effect_eat_", 9), position, frameTime);
}

void PlayScene::addJewelEffect(Vec2 position, float frameTime) {
    // randomInt includes both of its ends, so a draw of 1 to 4 less one gives index 0 to 3, with
    // equal chances for the four bonuses.
    const JewelBonus& bonus = JEWEL_BONUS.at(randomInt(1, JEWEL_BONUS.size()) - 1);
    // The points are paid before the animation starts; only eatCount and the step wait for its
    // end.
    pay(bonus.points);
    Frames frames = frameFamily("effect_jewel_", 9);
    frames.insert(frames.end(), BONUS_PICTURE_FRAMES, frameCache().frame(bonus.picture));
    playEatAnimation(std::move(frames), position, frameTime);
}

// Stops the snake for as long as the animation plays. selfRemover is the other half of this call:
// without that callback the step would stay stopped and eatCount would not rise.
void PlayScene::playEatAnimation(Frames frames, Vec2 position, float frameTime) {
    stopStep();
    logLine("addEffect");
    effectLayer().addChild(
        playingSprite(std::move(frames), frameTime, position, calling(&PlayScene::selfRemover)));
}

// The step goes on at its normal pace, also where a speed item or a freeze is still running.
void PlayScene::selfRemover(Node& animation) {
    animation.removeFromParent();
    ++eatCount;
    scheduleStep(STEP_INTERVAL);
}

// Unlike the eating effects, this one leaves the step and eatCount alone, so the snake keeps
// moving while it plays.
void PlayScene::addFieldEffect(Vec2 position, float frameTime) {
    logLine("addEffect");
    playOnce(frameFamily("effect_field_", 9), position, frameTime);
}

// Here x and y are a point in whole numbers, not a column and a line.
void PlayScene::item7Effect(float frameTime, int x, int y) {
    logLine("item7Effect");
    playOnce(frameFamily("effect_eraser_", 7), pointAt(x, y), frameTime);
}

void PlayScene::playOnce(Frames frames, Vec2 position, float frameTime) {
    effectLayer().addChild(playingSprite(std::move(frames), frameTime, position,
                                         calling(&PlayScene::selfFieldRemover)));
}

}  // namespace game
