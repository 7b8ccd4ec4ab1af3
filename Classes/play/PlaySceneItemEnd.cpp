// How items end: by a tap on the board, or when their countdown runs out. A countdown can outlive
// the game, and after a cleared stage even the snake.

#include "Classes/foundation/ItemFacts.h"
#include "Classes/play/PlayScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {

// A tap that an item cannot use is dropped without a warning, and the item goes on waiting.
bool PlayScene::tapWithItem(Vec2 tap) {
    // Indexed by the distance from ITEM_TILE_LEFT, so the order here must follow the numbering of
    // the four tile items.
    constexpr std::array TILE_ITEMS{&PlayScene::countItem1End, &PlayScene::countItem2End,
                                    &PlayScene::countItem3End, &PlayScene::countItem4End};
    const WholePoint at(tap);
    // True means that the tap is used up, false that it may still lay the current tile.
    switch (dirItemNum) {
        case ITEM_TILE_LEFT:
        case ITEM_TILE_UP:
        case ITEM_TILE_RIGHT:
        case ITEM_TILE_DOWN:
            // isItem looks for tiles and blocks, so a star or a jewel in the cell does not stop
            // the item.
            if (isItem(at.x, at.y)) return true;
            selW3Effect();
            (this->*TILE_ITEMS[dirItemNum - ITEM_TILE_LEFT])(tap);
            return true;
        case ITEM_ERASER:
            selW3Effect();
            item7Act(at.x, at.y);
            return true;
        case ITEM_JEWEL:
            if (isTaken(at)) return true;
            selW3Effect();
            countItem10End(tap);
            return true;
        // Without a block under the tap this returns false: the current tile may be laid there,
        // and the item goes on waiting.
        case ITEM_BLOCK_ERASER: return eraseBlock(tap);
        default: return false;
    }
}

void PlayScene::layItemTile(Vec2 tap, TileCode code) {
    const Vec2 centre = WholePoint(tap).cellCentre();
    addFieldEffect(centre, CELL_FRAME_TIME);
    placeTile(code, centre);
    // The number is passed as a copy, so the lookups in finishItem still work although useUpItem
    // resets dirItemNum.
    finishItem(dirItemNum);
}

// On a tile, the eraser removes it and is used up. On a free cell the current tile is laid as
// usual and the eraser stays active. On a cell taken by something else nothing happens.
void PlayScene::item7Act(int x, int y) {
    const Vec2 point = pointAt(x, y);
    if (const auto tile = pieceAt(dires, point); tile != dires.end()) {
        logLine("dirItemNum == 7");
        item7Effect(CELL_FRAME_TIME, x, y);
        dires.erase(tile);
        finishItem(ITEM_ERASER);
        // Must follow finishItem, which would otherwise overwrite it with NO_ITEM.
        dirItemNum = ERASER_SPENT;
    } else if (direQueue.front() && !isTaken(WholePoint(point))) {
        flyCurrentTile(WholePoint(point));
    }
}

void PlayScene::countItem10End(Vec2 tap) {
    const WholePoint at(tap);
    addFieldEffect(at.cellCentre(), CELL_FRAME_TIME);
    logLine("jewle %d, %d", at.column(), at.line());
    placeItem(ITEM_KIND_JEWEL, at.cellCentre());
    finishItem(ITEM_JEWEL);
}

bool PlayScene::eraseBlock(Vec2 tap) {
    const auto block = pieceAt(blocks, tap);
    if (block == blocks.end()) return false;
    logLine("black");
    blocks.erase(block);
    selW3Effect();
    playOnce(frameFamily("effect_eraserb_", 7), WholePoint(tap).cellCentre(), CELL_FRAME_TIME);
    finishItem(ITEM_BLOCK_ERASER);
    return true;
}

// Serves the slower and the faster item alike, since both end by going back to the normal pace.
void PlayScene::countItem5End(Node& countdown) {
    endSpeedChange(countdown);
    useUpItem();
}

// The fixed form sets neither isBtn nor usedItemTag, so it removes the button of the first slot
// itself instead of calling useUpItem. The list can already be empty when a second countdown ends.
void PlayScene::fixedSlowerEnd(Node& countdown) {
    endSpeedChange(countdown);
    removeChildByTag(TAG_ITEM_SLOT + 1);
    if (!itemBtns.empty()) itemBtns.erase(itemBtns.begin());
}

void PlayScene::endSpeedChange(Node& countdown) {
    // The head exists only while there are units, and a countdown may end after they are gone.
    if (!units.empty()) head().removeChildByTag(TAG_HEAD_EFFECT);
    countdown.removeFromParent();
    boardLayer().removeChildByTag(TAG_SPEED_ICON);
    restartStep(STEP_INTERVAL);
}

// The step was stopped when the freeze began, so it is scheduled anew here. The countdown node is
// not needed, because finishItem removes it by tag.
void PlayScene::countItem8End(Node& /*countdown*/) {
    scheduleStep(STEP_INTERVAL);
    finishItem(ITEM_FREEZE);
}

// Takes down what itemClick put up, by tag. The slower and faster items do not pass through here:
// their countdowns carry NO_TAG, and endSpeedChange removes the node directly.
void PlayScene::finishItem(int itemNumber) {
    const ItemRules& rules = rulesOf(itemNumber);
    effectLayer().removeChildByTag(rules.indicator.tag);
    if (factsOf(itemNumber).seconds > 0) boardLayer().removeChildByTag(rules.countdownTag);
    useUpItem();
}

// Clears the state of whichever item ran. Resetting isBtn is what lets the next press start an
// item, and resetting scoreRate ends a double score.
void PlayScene::useUpItem() {
    removeChildByTag(usedItemTag);
    isBtn = 0;
    dirItemNum = NO_ITEM;
    scoreRate = 1;
}

}  // namespace game
