/*
 * Lets the player fill a small tray with items before a game. The titles of the item buttons are
 * the working counts: pick lowers them, giveBack raises them, and play writes them to the stock.
 * The order of pickedButtons is the order of the tray; each pick holds its index in its tag and
 * its item in its user data. pickedItemNos is derived from that list, so setItemCnt has to follow
 * every change. Leaving for the title drops the picks and leaves the stock as it was.
 */
#include "Classes/menus/PlayItemScene.h"

#include <array>

#include "Classes/Navigation.h"
#include "Classes/foundation/Codes.h"
#include "Classes/foundation/DataSingleton.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/play/StageSettings.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_PLAY = 232;
constexpr int TAG_ITEM = 500;  ///< Plus the item number.
// Has to stay above the item tags, because touchButton takes every tag from here up for a pick.
constexpr int TAG_PICK = 600;  ///< Plus the index in the tray.
constexpr int TAG_SHEET = 1011;

constexpr std::array<Vec2, ITEM_COUNT> ITEM_PLACES{{
    {112, 822},
    {320, 822},
    {528, 822},
    {112, 642},
    {320, 642},
    {528, 642},  //
    {112, 462},
    {320, 462},
    {528, 462},
    {112, 282},
    {320, 282},
}};
constexpr std::array<Vec2, MAX_ITEM_SLOTS> TRAY_SLOTS{
    {{200, 150}, {260, 150}, {320, 150}, {380, 150}, {440, 150}}};
constexpr float PICK_MOVE_TIME = 0.2F;

}  // namespace

void PlayItemScene::initValue() {
    // Filled before initView, which places the buttons by these positions.
    itemPositions.assign(ITEM_PLACES.begin(), ITEM_PLACES.end());
    slotPositions.assign(TRAY_SLOTS.begin(), TRAY_SLOTS.end());
}

void PlayItemScene::initView() {
    const auto callback = std::bind_front(&PlayItemScene::touchButton, this);
    addBackgroundButton(*this, "13.jpg", TAG_TO_TITLE, callback);
    Node& sheetLayer = addSheetLayer(*this, "PlayItemNode", MENU_SHEET_Z, TAG_SHEET);

    for (int item = 1; item <= ITEM_COUNT; ++item) {
        const std::string picture = format("b_item%d_1.png", item);
        // The screen owns the buttons as its children; the list only points to them. Item 1 is at
        // index 0.
        itemButtons.push_back(
            &CUButtonUtil::addItemTitleButton(*this, picture, picture, itemPositions[item - 1],
                                              buttonTag(TAG_ITEM, item), callback, stockOf(item)));
    }
    sheetLayer.addChild(frameSprite("itemselected_0.png", {windowCentre().x, 150}));
    addMenuButton(*this, "b_play", {320, 950}, TAG_PLAY, callback);
}

void PlayItemScene::touchButton(Button& sender, TouchEventType type) {
    buttonDefaultEffect();
    if (type != TouchEventType::Ended) return;

    const int tag = sender.tag();
    // The order of the tests counts: 106 and 232 are ruled out first, then 602 gives back index 2,
    // and 503 picks item 3.
    if (tag == TAG_TO_TITLE) {
        goToTitle(*this);
    } else if (tag == TAG_PLAY) {
        play();
    } else if (tag >= TAG_PICK) {
        giveBack(tag - TAG_PICK);
    } else {
        pick(tag - TAG_ITEM);
    }
}

void PlayItemScene::play() {
    const StageSettings* stage = StageSettings::of(targetStage);
    // A stage without settings, or one whose items the player does not pick, leads to free mode.
    const bool precedes = stage != nullptr && stage->playerPicksItems;
    // If the game does not open, the stock stays untouched and the picks remain.
    if (!goToStage(*this, precedes ? targetStage : FREE_MODE, pickedItemNos)) return;
    // The titles already lack the picks: with 3 in stock and one picked, the title shows 2 and 2
    // is stored.
    for (int item = 1; item <= ITEM_COUNT; ++item) setStockOf(item, countShown(item));
}

void PlayItemScene::pick(int item) {
    const auto index = static_cast<int>(pickedButtons.size());
    // A full tray ignores the tap; only a missing item brings up the notice.
    if (index == MAX_ITEM_SLOTS) return;
    if (countShown(item) == 0) {
        addTod();
        return;
    }
    changeCountShown(item, -1);

    const std::string picture = format("b_item%d_3.png", item);
    // Starts on top of the item's own button, from where sendToSlot moves it to the tray.
    Button& button = CUButtonUtil::addPointButton(
        *this, picture, picture, itemPositions[item - 1], buttonTag(TAG_PICK, index),
        std::bind_front(&PlayItemScene::touchButton, this));
    button.setUserData(item);
    pickedButtons.push_back(&button);
    sendToSlot(index);
    setItemCnt();
}

void PlayItemScene::giveBack(int index) {
    Button* button = pickedButtons[index];
    // Done before the removal, since the item number is read from the button.
    changeCountShown(button->userData(), +1);
    pickedButtons.erase(pickedButtons.begin() + index);
    button->removeFromParent();
    // Closes the gap: after index 0 is given back, the picks tagged 601 and 602 become 600 and 601
    // and move one slot on.
    for (int later = index; later < std::ssize(pickedButtons); ++later) sendToSlot(later);
    setItemCnt();
}

void PlayItemScene::sendToSlot(int index) {
    pickedButtons[index]->setTag(TAG_PICK + index);
    pickedButtons[index]->runAction(moveTo(PICK_MOVE_TIME, slotPositions[index]));
}

void PlayItemScene::setItemCnt() {
    pickedItemNos.clear();
    for (const Button* button : pickedButtons) {
        // Inserting at the front reverses the tray: item 3 and then item 7 give "7", "3".
        pickedItemNos.insert(pickedItemNos.begin(), std::to_string(button->userData()));
    }
}

int PlayItemScene::countShown(int item) const { return numberOn(itemButtons[item - 1]->title()); }

void PlayItemScene::changeCountShown(int item, int change) {
    itemButtons[item - 1]->title().setText(CUButtonUtil::countTitle(countShown(item) + change));
}

void PlayItemScene::addTod() {
    addChild(playingSprite(frameFamily("noitem_", 2), NOTICE_FRAME_TIME, {320, 220}, nopointEnd),
             NOTICE_Z);
}

}  // namespace game
