// The start of a game, the step, and the three ways in which a game ends.

#include <cmath>

#include "Classes/Navigation.h"
#include "Classes/foundation/Heading.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/play/PlayScene.h"
#include "Classes/play/SuccessScene.h"
#include "Classes/play/UI_GameResultWindow.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

/// In free mode, one star in this many brings a jewel.
constexpr int JEWEL_ODDS = 3;
/// Points per second.
constexpr float SLIDE_SPEED = 50;

}  // namespace

// Both sprite pointers are nulled as their nodes are removed, so they must be set on entry and
// this can run only once per countdown.
void PlayScene::countEnd(Node& /*countdown*/) {
    listenForTouches();
    std::exchange(countSprite, nullptr)->removeFromParent();
    std::exchange(storySprite, nullptr)->removeFromParent();
    start();
}

bool PlayScene::start() {
    // The faster item, pressed during the countdown, can have ended the game by now.
    if (isOver) return true;
    scheduleStep(STEP_INTERVAL);
    // An interval of 0 means no random blocks, so nothing is scheduled for them.
    if (settings->blockInterval > 0) schedule(&PlayScene::goBlack, settings->blockInterval);
    return true;
}

// The check on isOver keeps a late caller, such as an item effect that runs out, from reviving the
// step of a finished game.
void PlayScene::scheduleStep(float interval) {
    if (!isOver) schedule(&PlayScene::run, interval);
}

// Once the game is over this only stops the step, as scheduleStep then does nothing.
void PlayScene::restartStep(float interval) {
    stopStep();
    scheduleStep(interval);
}

// The snake moves first, so that eating, tiles and collisions are all judged at the head's new
// cell. The target is tested before the collision: a step that meets both clears the stage. Stages
// with the popup outcome fall through to gameOver(), which counts a reached target as an end too.
void PlayScene::run(float /*elapsed*/) {
    moveSnake();
    eatItemAt(head().position());
    takeTileAt(head().position());

    if (settings->clearOutcome == CLEAR_STAGE_SCREEN && targetReached()) {
        clearStage();
    } else if (gameOver()) {
        selW2Effect();
        end();
    }
}

void PlayScene::moveSnake() {
    // Works from the tail forwards, so that each unit takes the place its predecessor still holds.
    // With units at A, B, C, the last goes to B and the middle to A before the head leaves A; the
    // other order would pile them all on A.
    for (std::size_t i = units.size() - 1; i > 0; --i) {
        units[i]->sprite->setPosition(units[i - 1]->sprite->position());
    }
    const Heading heading = headingOf(direct);
    headAngle = heading.angle;
    head().setRotation(static_cast<float>(headAngle));
    head().setPosition(head().position() + heading.step * CELL_SIZE);
}

void PlayScene::eatItemAt(Vec2 point) {
    const auto item = pieceAt(items, point);
    if (item == items.end()) return;
    // Copied out first, because the erase below invalidates the iterator.
    const ItemKind kind = (*item)->kind;
    items.erase(item);

    if (kind == ITEM_KIND_STAR) {
        selW1Effect();
        eatStar(point);
        return;
    }
    falleEffect();
    if (kind == ITEM_KIND_JEWEL) {
        addJewelEffect(point, EAT_FRAME_TIME);
        return;
    }
    // Any kind that is not a star, a jewel or ITEM10 ends up here as the block eraser. The unlock
    // is also stored, so it is kept beyond this game.
    const int granted = kind == ITEM_KIND_JEWEL_ITEM10 ? ITEM_JEWEL : ITEM_BLOCK_ERASER;
    addItemButton(granted);
    store().setInt(keys::itemUnlocked(granted), 1);
}

void PlayScene::eatStar(Vec2 point) {
    addEffect(point, EAT_FRAME_TIME);
    addU2();
    if (settings->freeMode) {
        addStar();
        const int draw = randomInt(1, JEWEL_ODDS);
        logLine("addJe = %d", draw);
        if (draw == 1) addJewel();
        addB1();
    }
    addSc();
}

// The head keeps its look for now: it turns, and moves, with the next step.
void PlayScene::takeTileAt(Vec2 point) {
    const auto tile = pieceAt(dires, point);
    if (tile == dires.end()) return;
    addFieldEffect((*tile)->sprite->position(), CELL_FRAME_TIME);
    // Tile codes lie one above the Direct values: code 1 becomes Direct 0.
    direct = static_cast<Direct>((*tile)->getDire() - 1);
    hitEffect();
    dires.erase(tile);
}

// The amount is counted twice on purpose: in stageMoney for the end screens, and in the bar or,
// without one, straight in the wallet. At a scoreRate of 2, 100 points add 200 to both.
void PlayScene::pay(int points) {
    const int amount = points * scoreRate;
    stageMoney += amount;
    if (ScoreBoard* bar = scoreBar()) {
        bar->addMoney(static_cast<float>(amount));
    } else {
        ScoreBoard::addToWallet(static_cast<float>(amount));
    }
}

bool PlayScene::targetReached() const {
    // The first test asks whether there is a target, not whether it is above zero. A target of 0
    // is reached by the first eat, one of 4 by the fifth.
    return settings->stageTarget && eatCount > *settings->stageTarget;
}

bool PlayScene::gameOver() const {
    if (targetReached()) return true;
    const Vec2 at = head().position();
    if (settings->logsHeadPosition) logLine("poing = %f, %f", at.y, at.x);
    // The head is itself one of the units, so a count of 1 is normal and 2 means it has met the
    // body. Blocks do not include it, so one is enough.
    return !isInsideField(at) || countOn(units, at) > 1 || countOn(blocks, at) > 0;
}

// Animations and countdowns play on, but whatever they ask of the step is ignored.
void PlayScene::stopForGood() {
    isOver = true;
    unscheduleAll();
}

// Leaves units empty, so nothing later in the step may ask for the head. The end sound and the
// stored stage money belong to end() and are skipped here.
void PlayScene::clearStage() {
    selW4Effect();
    stopForGood();
    units.clear();
    items.clear();
    open<SuccessScene>(QUICK_SHRINK_GROW, stageNum, stageMoney);
}

void PlayScene::end() {
    // Several paths lead here, and only the first may play the sound and show a result.
    if (isOver) return;
    settings->endSound();
    stopForGood();
    if (settings->freeMode) {
        goToFreeModeEnd(*this, stageMoney);
        return;
    }

    // Must come before the window is created, since its onInit reads the amount back from the
    // store.
    store().setInt(keys::STAGE_MONEY, stageMoney);
    touchLocked = true;
    resultWindow = UI_GameResultWindow::create();
    if (!resultWindow) return;
    resultWindow->setCallBackFunc(std::bind_front(&PlayScene::onPopupCallback_Result, this));
    resultWindow->showPopup(this);
}

void PlayScene::onPopupCallback_Result(UI_PopupWindowBase& popup) {
    logLine("팝업 닫기 : %d", popup.getResult());
    if (popup.getResult() == POPUP_RESULT_QUIT) goToTitle(*this);
}

void PlayScene::goTime(float elapsed) {
    ScoreBoard* bar = scoreBar();
    if (bar != nullptr && bar->getMoney() > 0) {
        bar->addMoney(elapsed);
    } else {
        end();
    }
}

// Only one coordinate changes, so the head slides straight to the window's edge. The time follows
// from the distance: 500 points at 50 per second take 10 seconds.
void PlayScene::slideHead(Direct towards) {
    if (units.empty()) return;
    const Vec2 from = head().position();
    Vec2 to = from;
    switch (towards) {
        case DIRECT_UP: to.y = windowSize().height; break;
        case DIRECT_DOWN: to.y = 0; break;
        case DIRECT_LEFT: to.x = 0; break;
        case DIRECT_RIGHT: to.x = windowSize().width; break;
    }
    // An earlier slide would otherwise go on pulling the head towards its own goal.
    head().stopAllActions();
    head().runAction(moveTo(std::hypot(to.x - from.x, to.y - from.y) / SLIDE_SPEED, to));
}

}  // namespace game
