// The item buttons, and what a press on one sets going. One item runs at a time.

#include "Classes/foundation/CUButtonUtil.h"
#include "Classes/play/PlayScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr Vec2 HEAD_EFFECT_POSITION{10, 10};
constexpr float HEAD_FRAME_TIME = 0.5F;
constexpr float FREEZE_FRAME_TIME = 1.0F;
constexpr float ICON_TURN_TIME = 1.0F;
constexpr const char* SLOWER_ICON = "effect_item5.png";
constexpr const char* FASTER_ICON = "effect_item6.png";

constexpr Vec2 FIXED_SLOWER_POSITION{560, 972};
constexpr float FIXED_SLOWER_TURN_TIME = 5.0F;

}  // namespace

void PlayScene::addItemButton(int itemNumber) {
    const auto taken = static_cast<int>(itemBtns.size());
    if (taken == MAX_ITEM_SLOTS) return;
    const std::string picture = format("b_item%d_3.png", itemNumber);
    Button& button = CUButtonUtil::addPointButton(*this, picture, picture, itemBtnPositions[taken],
                                                  buttonTag(TAG_ITEM_SLOT, taken + 1),
                                                  std::bind_front(&PlayScene::touchButton, this));
    button.setUserData(itemNumber);
    itemBtns.push_back(button.weak_from_this());
}

void PlayScene::touchButton(Button& sender, TouchEventType type) {
    if (!settings->fixedSlowerIndicator) logLine("touchBtn");
    if (type != TouchEventType::Ended || isOver) return;
    logLine("item");
    logLine("tempSize %d", sender.userData());

    if (settings->fixedSlowerIndicator) {
        startFixedSlower();
        return;
    }
    if (isBtn == 0) usedItemTag = sender.tag();
    itemClick(sender.userData(), sender.position());
}

void PlayScene::itemClick(int itemNumber, Vec2 button) {
    logLine("isBtn %d", isBtn);
    if (isBtn == 1 || itemNumber < 1 || itemNumber > ITEM_COUNT) return;
    isBtn = 1;

    const auto [x, y] = WholePoint(button);
    switch (itemNumber) {
        case ITEM_SLOWER: startSpeedItem(SLOWER_STEP_INTERVAL, SLOWER_ICON, button); break;
        case ITEM_FASTER: startSpeedItem(FASTER_STEP_INTERVAL, FASTER_ICON, button); break;
        case ITEM_ERASER:
            dirItemNum = itemNumber;
            itemDireEffect(CELL_FRAME_TIME, x, y);
            addCountdown(ITEM_SHORT_TIME, button, TAG_ITEM7_COUNT, &PlayScene::countItem7End);
            break;
        case ITEM_FREEZE:
            stopStep();
            item8Effect(x, y);
            addCountdown(ITEM_SHORT_TIME, button, TAG_ITEM8_COUNT, &PlayScene::countItem8End);
            break;
        case ITEM_DOUBLE_SCORE:
            scoreRate = DOUBLE_SCORE_RATE;
            itemDireEffect(CELL_FRAME_TIME, x, y);
            addCountdown(ITEM_LONG_TIME, button, TAG_ITEM9_COUNT, &PlayScene::countItem9End);
            break;
        case ITEM_JEWEL:
            dirItemNum = itemNumber;
            item10Effect(CELL_FRAME_TIME, x, y);
            addCountdown(ITEM_LONG_TIME, button, TAG_ITEM10_COUNT, &PlayScene::countItem10Exit);
            break;
        case ITEM_BLOCK_ERASER:
            dirItemNum = itemNumber;
            item11Effect(CELL_FRAME_TIME, x, y);
            addCountdown(ITEM_SHORT_TIME, button, TAG_ITEM11_COUNT, &PlayScene::countItem11Exit);
            break;
        default:  // A tile item waits for its tap without a time limit.
            dirItemNum = itemNumber;
            itemDireEffect(CELL_FRAME_TIME, x, y);
            break;
    }
}

void PlayScene::startSpeedItem(float interval, const char* icon, Vec2 button) {
    restartStep(interval);
    headItemEffect(HEAD_FRAME_TIME);
    addSpeedIcon(icon, button, ICON_TURN_TIME);
    const auto [x, y] = WholePoint(button);
    itemCountEffect(COUNT_DIGIT_TIME, x, y);
}

// Nothing records that this form runs, so a second press starts it once more, on top of the first.
void PlayScene::startFixedSlower() {
    decorateHead(frameFamily("effect_slower_", 2), HEAD_FRAME_TIME);
    addSpeedIcon(SLOWER_ICON, FIXED_SLOWER_POSITION, FIXED_SLOWER_TURN_TIME);
    restartStep(SLOWER_STEP_INTERVAL);
    addCountdown(ITEM_SHORT_TIME, FIXED_SLOWER_POSITION, NO_TAG, &PlayScene::fixedSlowerEnd);
}

void PlayScene::addSpeedIcon(const char* icon, Vec2 position, float turnTime) {
    Sprite& sprite = boardLayer().addChild(frameSprite(icon, position), OVER_PIECES_Z);
    sprite.setTag(TAG_SPEED_ICON);
    sprite.runAction(rotateBy(turnTime, 360).forever());
}

void PlayScene::itemDireEffect(float frameTime, int x, int y) {
    addIndicator(frameFamily("effect_b_", 17), frameTime, pointAt(x, y), TAG_ITEM_HIGHLIGHT);
}

void PlayScene::item8Effect(int x, int y) {
    addIndicator(frameFamily("effect_item8_", 2), FREEZE_FRAME_TIME, pointAt(x, y),
                 TAG_ITEM8_EFFECT);
}

void PlayScene::item10Effect(float frameTime, int x, int y) {
    addIndicator(frameFamily("effect_icon10_", 15), frameTime, pointAt(x, y), TAG_ITEM10_EFFECT);
}

void PlayScene::item11Effect(float frameTime, int x, int y) {
    addIndicator(frameFamily("effect_icon11_", 10), frameTime, pointAt(x, y), TAG_ITEM11_EFFECT);
}

void PlayScene::addIndicator(Frames frames, float frameTime, Vec2 position, int tag) {
    effectLayer()
        .addChild(loopingSprite(std::move(frames), frameTime, position), OVER_PIECES_Z)
        .setTag(tag);
}

void PlayScene::decorateHead(Frames frames, float frameTime) {
    head()
        .addChild(loopingSprite(std::move(frames), frameTime, HEAD_EFFECT_POSITION))
        .setTag(TAG_HEAD_EFFECT);
}

void PlayScene::itemCountEffect(float digitTime, int x, int y) {
    addCountdown(ITEM_SHORT_TIME, pointAt(x, y), NO_TAG, &PlayScene::countItem5End, digitTime);
}

void PlayScene::addCountdown(int digits, Vec2 position, int tag, EndCallback timeOut,
                             float digitTime) {
    Frames frames;
    for (int digit = digits - 1; digit >= 0; --digit) {
        frames.push_back(frameCache().frame(numbered("num", digit)));
    }
    boardLayer()
        .addChild(playingSprite(std::move(frames), digitTime, position, calling(timeOut)),
                  OVER_PIECES_Z)
        .setTag(tag);
}

}  // namespace game
