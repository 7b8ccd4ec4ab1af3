// Taps on the board, and the queue of tiles that they lay.
//
// From a tap until the queue is at rest again all input is off, so one tile moves at a time: the
// current tile flies to its cell, then each waiting tile moves up in turn, and at last a new one
// appears at the back.

#include "Classes/play/PlayScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

// Slot 0 holds the current tile, and the waiting tiles stand 70 apart from slot 1 on. Six
// positions are listed: a larger QUEUE_SLOTS would still compile and give the extra slots a
// default position, so the two have to change together.
constexpr std::array<Vec2, QUEUE_SLOTS> SLOT_POSITIONS{
    {{61, 1007}, {148, 1016}, {218, 1016}, {288, 1016}, {358, 1016}, {428, 1016}}};
constexpr int LAST_SLOT = QUEUE_SLOTS - 1;

constexpr float FLIGHT_TIME = 0.2F;
constexpr float SHIFT_TIME = 0.1F;
constexpr float SHAKE_TIME = 0.1F;
constexpr float SHAKE_ANGLE = 60;
constexpr int SHAKE_SWINGS = 8;
constexpr float ALERT_SCALE = 0.68F;

/// The current tile is large, and the waiting ones are faint.
void giveSlotLook(Sprite& tile, int slot) {
    // Runs again on each move up, so a tile that goes from slot 1 to slot 0 grows and turns opaque
    // as it starts to move.
    tile.setScale(slot == 0 ? 1.85F : 1.4F);
    tile.setOpacity(slot == 0 ? 255 : 128);
}

// Each whole number from DIRE_UP to DIRE_RIGHT can come out, so each must be a tile code with a
// picture of its own.
int randomTile() { return randomInt(DIRE_UP, DIRE_RIGHT); }

void logTouch(Vec2 point) {
    const WholePoint at(point);
    logLine("onTouchesBegan %f, %f = %d, %d", point.x, point.y, at.column(), at.line());
}

}  // namespace

void PlayScene::onTouchesBegan(const Touches& touches) { logTouch(touches.front().location); }

void PlayScene::onTouchesMoved(const Touches& /*touches*/) { logLine("onTouchesMoved"); }

// A tap counts on release, and only the first touch is used.
void PlayScene::onTouchesEnded(const Touches& touches) {
    logLine("onTouchesEnded");
    const Vec2 tap = touches.front().location;
    if (isInsideField(tap) && !touchLocked && !isOver) moveDire(tap);
}

// A waiting item goes first. If it claims the tap, even just to drop it, the current tile stays
// where it is.
void PlayScene::moveDire(Vec2 tap) {
    if (!tapWithItem(tap)) offerCurrentTile(tap);
}

void PlayScene::offerCurrentTile(Vec2 tap) {
    // The queue can run empty when it is not refilled; the tap then does nothing and makes no
    // sound.
    if (!direQueue.front()) return;
    selW3Effect();
    if (isTaken(WholePoint(tap))) {
        refuseCurrentTile();
    } else {
        logTouch(tap);
        flyCurrentTile(WholePoint(tap));
    }
}

// The tile keeps its slot and only shakes. Input stays off until actRoteEnd, which finds the alert
// by its tag and removes it.
void PlayScene::refuseCurrentTile() {
    input().setEnabled(false);
    alertSprite = frameSprite("alert.png", SLOT_POSITIONS.front());
    alertSprite->setScale(ALERT_SCALE);
    alertSprite->setTag(TAG_ALERT);
    boardLayer().addChild(alertSprite, PIECE_Z);

    Action shake = rotateTo(SHAKE_TIME, SHAKE_ANGLE);
    // The first swing goes to 60, then odd swings go to -60 and even ones to 60. Swing 7 ends at
    // -60, and the last rotation brings the tile back to 0.
    for (int swing = 1; swing < SHAKE_SWINGS; ++swing) {
        shake = std::move(shake).then(
            rotateTo(SHAKE_TIME, swing % 2 == 0 ? SHAKE_ANGLE : -SHAKE_ANGLE));
    }
    direQueue.front()->sprite->runAction(
        std::move(shake).then(rotateTo(SHAKE_TIME, 0)).then(calling(&PlayScene::actRoteEnd)));
}

void PlayScene::actRoteEnd(Node& /*tile*/) {
    boardLayer().removeChildByTag(TAG_ALERT);
    input().setEnabled(true);
}

// The caller must have checked that there is a current tile and that the cell is free. The tile
// still belongs to slot 0 during the flight and joins the board only in actDireEnd.
void PlayScene::flyCurrentTile(WholePoint to) {
    input().setEnabled(false);
    Sprite& tile = *direQueue.front()->sprite;
    tile.setScale(1);
    addFieldEffect(to.cellCentre(), CELL_FRAME_TIME);
    tile.runAction(moveTo(FLIGHT_TIME, to.cellCentre()).then(calling(&PlayScene::actDireEnd)));
}

// The tile has to leave slot 0 before the others move up, since the next one is moved into that
// slot. With nothing waiting, input comes back at once.
void PlayScene::actDireEnd(Node& tile) {
    addDire(std::move(direQueue.front()));
    if (direQueue[1]) {
        addD1();
    } else {
        actDireStop(tile);
    }
}

// Each entry is a tile code or RANDOM_TILE, which is replaced by a draw. There must be no more
// entries than slots, because putInQueue does not check the slot.
void PlayScene::fillQueue() {
    int slot = 0;
    for (const int entry : settings->tileQueue) {
        const int code = entry == RANDOM_TILE ? randomTile() : entry;
        if (slot == LAST_SLOT && entry == RANDOM_TILE) logLine("f =%d", code);
        putInQueue(slot++, code);
    }
}

void PlayScene::putInQueue(int slot, int code) {
    direQueue[slot] = makeTile(code, SLOT_POSITIONS[slot]);
    giveSlotLook(*direQueue[slot]->sprite, slot);
}

// Moves one tile from slot to slot - 1, then lets next handle the following slot. The slot must be
// filled and at least 1. For example, slot 3 moves to slot 2, and next runs only if slot 4 holds a
// tile; otherwise actDireStop turns input on.
void PlayScene::shiftTile(int slot, EndCallback next) {
    direQueue[slot - 1] = std::move(direQueue[slot]);
    // The last slot has no neighbour to look at, so there the settings decide whether a new tile
    // follows.
    const bool goesOn = slot == LAST_SLOT ? settings->queueRefill : direQueue[slot + 1] != nullptr;

    Sprite& tile = *direQueue[slot - 1]->sprite;
    giveSlotLook(tile, slot - 1);
    tile.runAction(moveTo(SHIFT_TIME, SLOT_POSITIONS[slot - 1])
                       .then(calling(goesOn ? next : &PlayScene::actDireStop)));
}

// Runs once the last slot has been vacated by the final shift, and ends the chain by turning input
// back on.
void PlayScene::actDireF(Node& tile) {
    const int code = randomTile();
    logLine("dir = %s", numbered("dire_", code).c_str());
    putInQueue(LAST_SLOT, code);
    actDireStop(tile);
}

void PlayScene::actDireStop(Node& /*tile*/) { input().setEnabled(true); }

}  // namespace game
