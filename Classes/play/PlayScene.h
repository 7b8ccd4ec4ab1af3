#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/foundation/BarBlack.h"
#include "Classes/foundation/BaseScene.h"
#include "Classes/foundation/Dire.h"
#include "Classes/foundation/Item.h"
#include "Classes/foundation/ScoreBoard.h"
#include "Classes/foundation/UI_PopupWindowBase.h"
#include "Classes/foundation/Unit.h"
#include "Classes/foundation/Views.h"
#include "Classes/play/Board.h"
#include "Classes/play/PlayConstants.h"
#include "Classes/play/StageSettings.h"
#include "engine/Button.h"

namespace game {

/// One game, from the countdown to its end. The snake steps on a timer and turns only on tiles; the
/// player lays tiles and starts items. Each group of operations below has a file of its own.
///
/// There is no grid. The four lists of pieces are the only record of what lies where, and a place
/// is taken if it lies in the box of a piece's sprite.
class PlayScene final : public BaseScene {
public:
    using Vec2 = engine::Vec2;

    /// Builds the whole screen. `itemNumbers` are the player's own picks, as decimal texts.
    PlayScene(int stage, std::vector<std::string> itemNumbers);

    /// Why the stage cannot be played, if it cannot. Such a scene is not to be shown.
    const std::optional<std::string>& refusal() const { return refusalReason; }

    // Nothing in the game calls these.
    Direct getDirect() const { return direct; }
    void setDirect(Direct heading) { direct = heading; }
    /// The four slides send the head's sprite, and nothing else, to an edge of the screen.
    void upMove() { slideHead(DIRECT_UP); }
    void downMove() { slideHead(DIRECT_DOWN); }
    void leftMove() { slideHead(DIRECT_LEFT); }
    void rightMove() { slideHead(DIRECT_RIGHT); }
    static void setFirstPosition(engine::Sprite& sprite) { sprite.setPosition({320, 160}); }
    static void setSecPosition(engine::Sprite& sprite) { sprite.setPosition({100, 480}); }
    void goTouch(float /*elapsed*/) { touchLocked = false; }
    /// Pays the time that has passed as points, or ends a game that has none.
    void goTime(float elapsed);

private:
    template <class Piece>
    using Pieces = std::vector<std::unique_ptr<Piece>>;
    /// An operation that an action calls when it ends.
    using EndCallback = void (PlayScene::*)(Node&);

    // ---- Set-up: PlayScene.cpp

    bool init() override;
    void initValue();
    void mainView();
    void addScoreBar();
    /// Reads the stage file and puts its pieces on the board.
    void initBlack(int stage);
    void addCell(int code, int column, int row);

    Node& boardLayer() const { return *childByTag(TAG_PLAY_NODE); }
    Node& effectLayer() const { return *childByTag(TAG_EFFECT_NODE); }
    /// Null if its picture is missing.
    ScoreBoard* scoreBar() const { return boardLayer().childByTag<ScoreBoard>(TAG_SCORE_BOARD); }
    engine::Sprite& head() const { return *units.front()->sprite; }
    engine::Action::Callback calling(EndCallback operation) {
        return std::bind_front(operation, this);
    }

    // ---- Board pieces: PlayScenePieces.cpp

    /// The head.
    void addU1(int column, int row);
    /// A body segment. It waits off the screen until the next step brings it to the tail.
    void addU2();
    /// A star.
    void addI1(int column, int row) { placeItem(ITEM_KIND_STAR, cellCentre(column, row)); }
    void addJewelPo(int column, int row) { placeItem(ITEM_KIND_JEWEL, cellCentre(column, row)); }
    void addJewelItem(int column, int row, int itemNumber);
    void addStar() { dropItem(ITEM_KIND_STAR); }
    void addJewel() { dropItem(ITEM_KIND_JEWEL); }
    /// The fixed tiles of the cell codes 4 to 7.
    void addDir(int column, int row);
    void add5Dir(int column, int row) { placeTile(DIRE_DOWN, cellCentre(column, row)); }
    void add6Dir(int column, int row) { placeTile(DIRE_LEFT, cellCentre(column, row)); }
    void add7Dir(int column, int row) { placeTile(DIRE_RIGHT, cellCentre(column, row)); }
    /// A block on a random cell that the snake is not on.
    void addB1();
    void goBlack(float /*elapsed*/) { addB1(); }

    void addUnit(std::unique_ptr<Unit> unit) { units.push_back(std::move(unit)); }
    void addItem(std::unique_ptr<Item> item) { items.push_back(std::move(item)); }
    void addDire(std::unique_ptr<Dire> tile) { dires.push_back(std::move(tile)); }
    void addBlock(std::unique_ptr<BarBlack> block) { blocks.push_back(std::move(block)); }

    /// True if a tile or a block covers the point. Stars, jewels and the snake do not count.
    bool isItem(int x, int y) const;
    /// True if a star, a jewel or a jewel item covers the point. The snake does not count.
    bool isUnit(int x, int y) const;
    bool isTaken(WholePoint at) const { return isItem(at.x, at.y) || isUnit(at.x, at.y); }

    template <class Piece>
    std::unique_ptr<Piece> makePiece(const std::string& frame, Vec2 position);
    std::unique_ptr<Dire> makeTile(int code, Vec2 position);
    void placeUnit(UnitKind kind, const char* pictureStem, Vec2 position);
    void placeItem(ItemKind kind, Vec2 position);
    void placeTile(int code, Vec2 position) { addDire(makeTile(code, position)); }
    void placeBlock(const char* frame, Vec2 position);
    /// On a random cell without tile or block, if there is one.
    void dropItem(ItemKind kind);

    /// The first piece whose box, edges included, holds the point.
    template <class List>
    static auto pieceAt(List& pieces, Vec2 point) {
        return std::ranges::find_if(pieces, [point](const auto& piece) {
            return piece->sprite->boundingBox().contains(point);
        });
    }
    /// How many pieces stand exactly on the point.
    template <class List>
    static auto countOn(const List& pieces, Vec2 point) {
        return std::ranges::count(pieces, point,
                                  [](const auto& piece) { return piece->sprite->position(); });
    }

    // ---- The step, the start and the end: PlaySceneStep.cpp

    /// The end of the start countdown.
    void countEnd(Node& countdown);
    bool start();
    /// The one way to start the step or to change its pace. Once the game is over it does nothing.
    void scheduleStep(float interval);
    void stopStep() { unschedule(&PlayScene::run); }
    /// The next step comes one whole interval from now.
    void restartStep(float interval);

    /// One step.
    void run(float elapsed);
    void moveSnake();
    void eatItemAt(Vec2 point);
    void eatStar(Vec2 point);
    void takeTileAt(Vec2 point);
    /// Pays for a star.
    void addSc() { pay(STAR_MONEY); }
    void pay(int points);

    bool targetReached() const;
    bool gameOver() const;
    void stopForGood();
    void clearStage();
    void end();
    void onPopupCallback_Result(UI_PopupWindowBase& popup);
    void slideHead(Direct towards);

    // ---- One-shot animations: PlaySceneEffects.cpp

    /// The eat animation of a star. The snake waits for it, and the eat counts when it ends.
    void addEffect(Vec2 position, float frameTime);
    /// The same for a jewel, whose bonus it draws and pays.
    void addJewelEffect(Vec2 position, float frameTime);
    /// The flash on a cell where something is laid or taken.
    void addFieldEffect(Vec2 position, float frameTime);
    /// The eraser's puff.
    void item7Effect(float frameTime, int x, int y);
    void playEatAnimation(Frames frames, Vec2 position, float frameTime);
    void playOnce(Frames frames, Vec2 position, float frameTime);
    /// The end of an eat animation.
    void selfRemover(Node& animation);
    void selfFieldRemover(Node& animation) { animation.removeFromParent(); }

    // ---- Taps and the tile queue: PlaySceneInput.cpp

    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;
    /// A tap on the board.
    void moveDire(Vec2 tap);
    void offerCurrentTile(Vec2 tap);
    void refuseCurrentTile();
    /// The end of the refused tile's shake.
    void actRoteEnd(Node& tile);
    void flyCurrentTile(WholePoint to);
    /// The end of the tile's flight.
    void actDireEnd(Node& tile);

    void fillQueue();
    void putInQueue(int slot, int code);
    /// Moves the tile of `slot` one place forward, then goes on with `next`.
    void shiftTile(int slot, EndCallback next);
    /// The five links of the shift.
    void addD1() { shiftTile(1, &PlayScene::actDireB); }
    void actDireB(Node& /*tile*/) { shiftTile(2, &PlayScene::actDireC); }
    void actDireC(Node& /*tile*/) { shiftTile(3, &PlayScene::actDireD); }
    void actDireD(Node& /*tile*/) { shiftTile(4, &PlayScene::actDireE); }
    void actDireE(Node& /*tile*/) { shiftTile(5, &PlayScene::actDireF); }
    /// Ends a shift by refilling the last slot.
    void actDireF(Node& tile);
    /// Ends a shift.
    void actDireStop(Node& tile);

    // ---- Starting items: PlaySceneItemStart.cpp

    /// The looping mark of a running item.
    struct Indicator {
        const char* frames;  ///< The stem of their names; they count from 1.
        int frameCount;
        float frameTime;
        int tag;
        /// On the head's sprite, in place of over the item's button on the effect layer.
        bool onHead = false;
    };
    /// How an item runs, from the press on its button to its end.
    struct ItemRules {
        Indicator indicator;
        /// Of the countdown at the button, which items that run for no set time have not.
        int countdownTag = engine::NO_TAG;
        EndCallback timeOut = nullptr;
        bool waitsForTap = false;
        /// Turns at the button while the item runs.
        const char* speedIcon = nullptr;
    };
    /// By item number, from 1.
    static const std::array<ItemRules, ITEM_COUNT> ITEM_RULES;
    static const ItemRules& rulesOf(int itemNumber) { return ITEM_RULES.at(itemNumber - 1); }

    /// In the next slot, while there is one.
    void addItemButton(int itemNumber);
    void touchButton(engine::Button& sender, engine::TouchEventType type);
    void itemClick(int itemNumber, Vec2 button);
    void startFixedSlower();
    void addSpeedIcon(const char* icon, Vec2 position, float turnTime);

    void showIndicator(const Indicator& indicator, Vec2 button);
    void decorateHead(Frames frames, float frameTime);

    /// The countdown is an item's only clock: removing it cancels the time-out.
    void addCountdown(int digits, Vec2 position, int tag, EndCallback timeOut,
                      float digitTime = COUNT_DIGIT_TIME);

    // ---- Ending items: PlaySceneItemEnd.cpp

    /// Gives the tap to the item that waits for one. False if it is a plain tap after all.
    bool tapWithItem(Vec2 tap);
    /// The taps that complete an item.
    void countItem1End(Vec2 tap) { layItemTile(tap, DIRE_LEFT); }
    void countItem2End(Vec2 tap) { layItemTile(tap, DIRE_UP); }
    void countItem3End(Vec2 tap) { layItemTile(tap, DIRE_RIGHT); }
    void countItem4End(Vec2 tap) { layItemTile(tap, DIRE_DOWN); }
    void layItemTile(Vec2 tap, TileCode code);
    void item7Act(int x, int y);
    void countItem10End(Vec2 tap);
    bool eraseBlock(Vec2 tap);

    /// The time-outs. The first serves both speed items.
    void countItem5End(Node& countdown);
    void countItem7End(Node& /*countdown*/) { finishItem(ITEM_ERASER); }
    void countItem8End(Node& countdown);
    void countItem9End(Node& /*countdown*/) { finishItem(ITEM_DOUBLE_SCORE); }
    void countItem10Exit(Node& /*countdown*/) { finishItem(ITEM_JEWEL); }
    void countItem11Exit(Node& /*countdown*/) { finishItem(ITEM_BLOCK_ERASER); }
    void fixedSlowerEnd(Node& countdown);
    void endSpeedChange(Node& countdown);
    /// Takes the running item's indicator and countdown away, and uses it up.
    void finishItem(int itemNumber);
    /// Removes the running item's button and returns to the state in which no item runs.
    void useUpItem();

    // ---- State

    const int stageNum;
    const StageSettings* const settings;
    std::optional<std::string> refusalReason;

    Pieces<Unit> units;  ///< The head, then the body from the neck to the tail.
    Pieces<Item> items;
    Pieces<Dire> dires;
    Pieces<BarBlack> blocks;
    /// The current tile first. Between shifts, the first empty slot ends the queue.
    std::array<std::unique_ptr<Dire>, QUEUE_SLOTS> direQueue;

    Direct direct = DIRECT_UP;
    int headAngle = 0;
    int eatCount = 0;  ///< Stars and jewels whose eat animation has ended.
    int stageMoney = 0;
    bool touchLocked = false;
    bool isOver = false;  ///< Lost or won: nothing moves the snake again.

    std::vector<std::string> itemNos;
    std::vector<Vec2> itemBtnPositions;
    /// One entry for each slot given out; a used button keeps its slot.
    std::vector<std::weak_ptr<Node>> itemBtns;
    int isBtn = 0;             ///< 1 while an item runs.
    int usedItemTag = 0;       ///< The button of the item that was started last.
    int dirItemNum = NO_ITEM;  ///< The item that waits for a tap on the board.
    int scoreRate = 1;

    /// Keeps the buttons' sheet in memory for the buttons that jewel items grant.
    engine::FrameRef itemSheet;
    std::shared_ptr<engine::Sprite> countSprite;
    std::shared_ptr<engine::Sprite> storySprite;
    std::shared_ptr<engine::Sprite> alertSprite;
    std::shared_ptr<UI_PopupWindowBase> resultWindow;
};

}  // namespace game
