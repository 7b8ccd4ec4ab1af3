// The item buttons, and what a press on one sets going. One item runs at a time.

#include "Classes/foundation/CUButtonUtil.h"
#include "Classes/foundation/ItemFacts.h"
#include "Classes/play/PlayScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

// Used for a child of the head, so it is an offset on the head and not a place on the board.
constexpr Vec2 HEAD_EFFECT_POSITION{10, 10};
constexpr float HEAD_FRAME_TIME = 0.5F;
constexpr float FREEZE_FRAME_TIME = 1.0F;
constexpr float ICON_TURN_TIME = 1.0F;
constexpr const char* SLOWER_ICON = "effect_item5.png";
constexpr const char* FASTER_ICON = "effect_item6.png";

constexpr Vec2 FIXED_SLOWER_POSITION{560, 972};
// One turn of the icon takes five seconds here, against one second for the icon of a normal item.
constexpr float FIXED_SLOWER_TURN_TIME = 5.0F;

}  // namespace

// clang-format off
constexpr std::array<PlayScene::ItemRules, ITEM_COUNT> PlayScene::ITEM_RULES{{
    // {indicator: frames, how many, frame time, tag, on the head}, countdown tag, time-out; waits
    // for a tap; speed icon. How long each runs is in its facts.
    /*  1 */ {{"effect_b_", 17, CELL_FRAME_TIME, TAG_ITEM_HIGHLIGHT}, NO_TAG, nullptr, true},
    /*  2 */ {{"effect_b_", 17, CELL_FRAME_TIME, TAG_ITEM_HIGHLIGHT}, NO_TAG, nullptr, true},
    /*  3 */ {{"effect_b_", 17, CELL_FRAME_TIME, TAG_ITEM_HIGHLIGHT}, NO_TAG, nullptr, true},
    /*  4 */ {{"effect_b_", 17, CELL_FRAME_TIME, TAG_ITEM_HIGHLIGHT}, NO_TAG, nullptr, true},
    /*  5 */ {{"effect_item5_", 9, HEAD_FRAME_TIME, TAG_HEAD_EFFECT, true},
              NO_TAG, &PlayScene::countItem5End, false, SLOWER_ICON},
    /*  6 */ {{"effect_item5_", 9, HEAD_FRAME_TIME, TAG_HEAD_EFFECT, true},
              NO_TAG, &PlayScene::countItem5End, false, FASTER_ICON},
    /*  7 */ {{"effect_b_", 17, CELL_FRAME_TIME, TAG_ITEM_HIGHLIGHT},
              TAG_ITEM7_COUNT, &PlayScene::countItem7End, true},
    /*  8 */ {{"effect_item8_", 2, FREEZE_FRAME_TIME, TAG_ITEM8_EFFECT},
              TAG_ITEM8_COUNT, &PlayScene::countItem8End, false},
    /*  9 */ {{"effect_b_", 17, CELL_FRAME_TIME, TAG_ITEM_HIGHLIGHT},
              TAG_ITEM9_COUNT, &PlayScene::countItem9End, false},
    /* 10 */ {{"effect_icon10_", 15, CELL_FRAME_TIME, TAG_ITEM10_EFFECT},
              TAG_ITEM10_COUNT, &PlayScene::countItem10Exit, true},
    /* 11 */ {{"effect_icon11_", 10, CELL_FRAME_TIME, TAG_ITEM11_EFFECT},
              TAG_ITEM11_COUNT, &PlayScene::countItem11Exit, true},
}};
// clang-format on

void PlayScene::addItemButton(int itemNumber) {
    // The number of buttons so far picks the place of the new one. The first gets position 0 but
    // slot number 1, as slot tags count from 1. When all slots are full the item is dropped
    // without a sign.
    const auto taken = static_cast<int>(itemBtns.size());
    if (taken == MAX_ITEM_SLOTS) return;
    const std::string picture = format("b_item%d_3.png", itemNumber);
    Button& button = CUButtonUtil::addPointButton(*this, picture, picture, itemBtnPositions[taken],
                                                  buttonTag(TAG_ITEM_SLOT, taken + 1),
                                                  std::bind_front(&PlayScene::touchButton, this));
    // The button carries its item number, and touchButton reads it back to know what to start.
    button.setUserData(itemNumber);
    // A weak reference, so this list does not keep a button alive.
    itemBtns.push_back(button.weak_from_this());
}

void PlayScene::touchButton(Button& sender, TouchEventType type) {
    if (!settings->fixedSlowerIndicator) logLine("touchBtn");
    if (type != TouchEventType::Ended || isOver) return;
    logLine("item");
    logLine("tempSize %d", sender.userData());

    // With this setting any button starts the slower item, whatever number it carries, and the
    // rules of one item at a time in itemClick do not apply.
    if (settings->fixedSlowerIndicator) {
        startFixedSlower();
        return;
    }
    // Only a press that can start an item may set this. Otherwise a press during a running item
    // would make useUpItem remove the wrong button.
    if (isBtn == 0) usedItemTag = sender.tag();
    itemClick(sender.userData(), sender.position());
}

// Starts an item unless one is running. Numbers outside 1 to ITEM_COUNT are ignored before the
// rules are looked up. isBtn stays 1 until useUpItem clears it, so each path on which an item ends
// has to get there.
void PlayScene::itemClick(int itemNumber, Vec2 button) {
    logLine("isBtn %d", isBtn);
    if (isBtn == 1 || itemNumber < 1 || itemNumber > ITEM_COUNT) return;
    isBtn = 1;

    // What the item changes in the game. The others act on the tap that they wait for.
    switch (itemNumber) {
        case ITEM_SLOWER: restartStep(SLOWER_STEP_INTERVAL); break;
        case ITEM_FASTER: restartStep(FASTER_STEP_INTERVAL); break;
        case ITEM_FREEZE: stopStep(); break;
        case ITEM_DOUBLE_SCORE: scoreRate = DOUBLE_SCORE_RATE; break;
        default: break;
    }

    const ItemRules& rules = rulesOf(itemNumber);
    // Set only for items that need a tap. While a speed item or a freeze runs, taps go on laying
    // tiles from the queue.
    if (rules.waitsForTap) dirItemNum = itemNumber;
    const auto [x, y] = WholePoint(button);
    showIndicator(rules.indicator, pointAt(x, y));
    if (rules.speedIcon != nullptr) addSpeedIcon(rules.speedIcon, button, ICON_TURN_TIME);
    // Items with no running time get no countdown and last until a tap uses them up.
    if (const int seconds = factsOf(itemNumber).seconds; seconds > 0) {
        addCountdown(seconds, button, rules.countdownTag, rules.timeOut);
    }
}

// Nothing records that this form runs, so a second press starts it once more, on top of the first.
void PlayScene::startFixedSlower() {
    decorateHead(frameFamily("effect_slower_", 2), HEAD_FRAME_TIME);
    addSpeedIcon(SLOWER_ICON, FIXED_SLOWER_POSITION, FIXED_SLOWER_TURN_TIME);
    restartStep(SLOWER_STEP_INTERVAL);
    // No tag is needed, since the end callback is handed the countdown node and removes it
    // directly.
    addCountdown(factsOf(ITEM_SLOWER).seconds, FIXED_SLOWER_POSITION, NO_TAG,
                 &PlayScene::fixedSlowerEnd);
}

void PlayScene::addSpeedIcon(const char* icon, Vec2 position, float turnTime) {
    Sprite& sprite = boardLayer().addChild(frameSprite(icon, position), OVER_PIECES_Z);
    sprite.setTag(TAG_SPEED_ICON);
    // Turns without end, so the icon stays until endSpeedChange removes it by its tag.
    sprite.runAction(rotateBy(turnTime, 360).forever());
}

// An indicator on the head ignores the button position and its own tag, as decorateHead sets both.
// The others go on the effect layer, which is where finishItem looks for them.
void PlayScene::showIndicator(const Indicator& indicator, Vec2 button) {
    Frames frames = frameFamily(indicator.frames, indicator.frameCount);
    if (indicator.onHead) {
        decorateHead(std::move(frames), indicator.frameTime);
        return;
    }
    effectLayer()
        .addChild(loopingSprite(std::move(frames), indicator.frameTime, button), OVER_PIECES_Z)
        .setTag(indicator.tag);
}

// There must be a head when this is called. The effect is its child and so travels with the snake.
void PlayScene::decorateHead(Frames frames, float frameTime) {
    head()
        .addChild(loopingSprite(std::move(frames), frameTime, HEAD_EFFECT_POSITION))
        .setTag(TAG_HEAD_EFFECT);
}

// The animation is itself the timer: timeOut runs when the last digit has been shown, after digits
// times digitTime. The caller passes the running time of the item as digits.
void PlayScene::addCountdown(int digits, Vec2 position, int tag, EndCallback timeOut,
                             float digitTime) {
    Frames frames;
    // Counts down to zero, so 5 shows 4, 3, 2, 1, 0, which is five frames.
    for (int digit = digits - 1; digit >= 0; --digit) {
        frames.push_back(frameCache().frame(numbered("num", digit)));
    }
    boardLayer()
        .addChild(playingSprite(std::move(frames), digitTime, position, calling(timeOut)),
                  OVER_PIECES_Z)
        .setTag(tag);
}

}  // namespace game
