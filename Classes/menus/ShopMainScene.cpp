/*
 * Lays out the shop and opens the purchase popup for the item that is tapped. `initValue` fills
 * `itemPositions`, which `initView` then indexes, so it has to run first. An item on sale gets a
 * button that leads to `itemButton`, while a locked one gets a lock picture under a shared tag.
 * The popup does the buying and writes the result back through `moneyLabel` and `addItemCnt`.
 */
#include "Classes/menus/ShopMainScene.h"

#include <array>

#include "Classes/Navigation.h"
#include "Classes/foundation/Codes.h"
#include "Classes/foundation/DataSingleton.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/menus/UIShopPopupWindow.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

// The items' tags run from 202 for item 1 to 212 for item 11, just short of `TAG_LOCK`, so a
// twelfth item would collide with it.
constexpr int TAG_ITEM = 201;  ///< Plus the item number.
constexpr int TAG_LOCK = 213;
constexpr int TAG_SHEET = 1009;

constexpr std::array<Vec2, ITEM_COUNT> ITEM_PLACES{{
    {161, 768},
    {161, 668},
    {161, 568},
    {161, 468},
    {161, 368},
    {161, 268},  //
    {477, 768},
    {477, 668},
    {477, 568},
    {477, 468},
    {477, 368},
}};
constexpr int TOTAL_MONEY = 5000;

/// The last two items have to be found in play first.
bool isOnSale(int item) {
    return item < ITEM_JEWEL || store().getInt(keys::itemUnlocked(item), 0) != 0;
}

}  // namespace

void ShopMainScene::initValue() {
    itemPositions.assign(ITEM_PLACES.begin(), ITEM_PLACES.end());
    DataSingleton::getInstance()->setTotMoney(keys::TOTAL_MONEY, TOTAL_MONEY);
}

void ShopMainScene::initView() {
    addChild(fileSprite("3.jpg", windowCentre()));
    addSheetLayer(*this, "ShopNode", MENU_SHEET_Z, TAG_SHEET);
    moneyLabel = &addChild(numberLabel(store().getInt(keys::WALLET, 0), 60, {290, 68}, {321, 882}));

    const auto callback = std::bind_front(&ShopMainScene::touchButton, this);
    addMenuButton(*this, "b_tomain", {320, 150}, TAG_TO_TITLE, callback);

    for (int item = 1; item <= ITEM_COUNT; ++item) {
        if (!isOnSale(item)) {
            addMenuButton(*this, "b_buyitem_lock", itemPositions[item - 1], TAG_LOCK, callback);
            continue;
        }
        const std::string stem = format("b_buyitem%d", item);
        logLine("itemName=%s.png", stem.c_str());
        addMenuButton(*this, stem, itemPositions[item - 1], TAG_ITEM + item,
                      std::bind_front(&ShopMainScene::itemButton, this));
        addItemCnt(item, stockOf(item));
    }
}

// The item must have a buy button, since the lookup is not checked: a locked item carries
// `TAG_LOCK` and would not be found here.
void ShopMainScene::addItemCnt(int item, int count) {
    childByTag<Button>(TAG_ITEM + item)->setTitle(format(" %d", count), CUButtonUtil::countStyle());
}

void ShopMainScene::itemButton(Button& sender, TouchEventType type) {
    // While a popup is up, the item buttons beneath it neither click nor open a second one.
    if (shopPopup && shopPopup->getResult() == POPUP_RESULT_SHOWN) return;
    buttonDefaultEffect();
    if (type != TouchEventType::Ended) return;
    logLine("touch item1");
    // The tag gives the item number back: 205 is item 4.
    shopPopup = UIShopPopupWindow::create(sender.tag() - TAG_ITEM, *this);
    if (shopPopup) shopPopup->showPopup(this);
}

void ShopMainScene::touchButton(Button& sender, TouchEventType type) {
    buttonDefaultEffect();
    if (type == TouchEventType::Ended && sender.tag() == TAG_TO_TITLE) {
        goToTitle(*this, QUICK_SHRINK_GROW);
    }
}

}  // namespace game
