/*
 * Lets the player pick a quantity of one item and pays for it from the stored wallet. `create`
 * sets the item and the owner before it calls `initMakeView`, whose pictures are named after the
 * item. Plus and minus go through `changeQuantity`, which keeps the count and cost labels in step;
 * `buy` reads the count back from its label, changes the store and refreshes the shop's labels.
 * `m_Money` is a snapshot that only limits the choice, while the purchase itself reads the wallet
 * again.
 */
#include "Classes/menus/UIShopPopupWindow.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Classes/foundation/Codes.h"
#include "Classes/foundation/DataSingleton.h"
#include "Classes/foundation/ItemFacts.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/menus/ShopMainScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_PLUS = 1001;
constexpr int TAG_MINUS = 1002;
constexpr int TAG_BUY = 1003;
constexpr int TAG_BACKDROP = 1004;

constexpr int MAX_QUANTITY = 99;

constexpr Vec2 PANEL_POSITION{320, 526};
constexpr Vec2 ITEM_POSITION{200, 696};
constexpr float COUNT_FONT_SIZE = 80;
constexpr Size COUNT_BOX{100, 80};
constexpr Vec2 COUNT_POSITION{360, 700};
constexpr Vec2 PLUS_BUTTON{470, 730};
constexpr Vec2 MINUS_BUTTON{470, 650};
constexpr float COST_FONT_SIZE = 60;
constexpr Size COST_BOX{300, 60};
constexpr Vec2 COST_POSITION{200, 582};
constexpr Vec2 DETAIL_POSITION{320, 436};
constexpr Vec2 BUY_BUTTON{320, 276};
constexpr Vec2 NOTICE_POSITION{320, 600};

}  // namespace

std::shared_ptr<UIShopPopupWindow> UIShopPopupWindow::create(int item, ShopMainScene& owner) {
    auto popup = initialised<UIShopPopupWindow>();
    if (!popup) return nullptr;
    popup->m_ItemNum = item;
    popup->m_Owner = &owner;
    popup->initMakeView();
    return popup;
}

bool UIShopPopupWindow::onInit() {
    logLine("a onInit %d", m_ItemNum);
    // Prices are stored in item order from index 0, so item 3 is found at index 2. Both lookups
    // below subtract one for this.
    for (const ItemFacts& facts : ITEM_FACTS) m_PriceList.push_back(facts.price);
    m_Money = store().getInt(keys::WALLET, 0);
    return true;
}

void UIShopPopupWindow::initMakeView() {
    const auto callback = std::bind_front(&UIShopPopupWindow::touchButton, this);
    addBackgroundButton(*this, "stopped.png", TAG_BACKDROP, callback);
    addChild(fileSprite("convert2.png", PANEL_POSITION));
    m_ItemSprite = &addChild(fileSprite(format("b_item%d_2.png", m_ItemNum), ITEM_POSITION));
    m_CountLabel = &addChild(numberLabel(0, COUNT_FONT_SIZE, COUNT_BOX, COUNT_POSITION));
    CUButtonUtil::addCreButton(*this, "b_plus.png", "b_plus_s.png", PLUS_BUTTON.x, PLUS_BUTTON.y,
                               TAG_PLUS, callback);
    CUButtonUtil::addCreButton(*this, "b_minus.png", "b_minus_s.png", MINUS_BUTTON.x,
                               MINUS_BUTTON.y, TAG_MINUS, callback);
    m_CostLabel = &addChild(numberLabel(0, COST_FONT_SIZE, COST_BOX, COST_POSITION));
    m_DetailSprite = &addChild(fileSprite(format("item%d_detail.png", m_ItemNum), DETAIL_POSITION));
    CUButtonUtil::addCreButton(*this, "b_get.png", "b_get_s.png", BUY_BUTTON.x, BUY_BUTTON.y,
                               TAG_BUY, callback);
}

void UIShopPopupWindow::touchButton(Button& sender, TouchEventType type) {
    // This click does not ask the sound switch.
    services().audio.playEffect(sounds::CLICK);
    if (type != TouchEventType::Ended) return;
    switch (sender.tag()) {
        case TAG_PLUS: changeQuantity(+1); break;
        case TAG_MINUS: changeQuantity(-1); break;
        case TAG_BUY: buy(); break;
        // The backdrop ends up here: a tap on it closes the popup without buying.
        default: closePopup(); break;
    }
}

void UIShopPopupWindow::changeQuantity(int change) {
    const int shown = numberOn(*m_CountLabel);
    logLine("string %d", shown);
    // What the stock can still take before it overflows an int. With 2147483640 in stock this is
    // 7, and the quantity then stops at 7 in place of 99.
    const int roomInStock = std::numeric_limits<int>::max() - stockOf(m_ItemNum);
    const int quantity = std::clamp(shown + change, 0, std::min(MAX_QUANTITY, roomInStock));
    const int cost = m_PriceList[m_ItemNum - 1] * quantity;

    // Only a rise is refused, so minus works whatever the cost. At a price of 300 with 1000 in the
    // wallet, a plus from 3 asks for 1200: the notice shows, and the labels stay at 3 and -900.
    if (change > 0 && cost > m_Money) {
        showNoPoints();
        return;
    }
    m_CostLabel->setText(format("-%d", cost));
    m_CountLabel->setText(std::to_string(quantity));
}

void UIShopPopupWindow::showNoPoints() {
    // An animation of a single frame serves as a timer: once the frame's time is over,
    // `nopointEnd` removes the notice.
    addChild(playingSprite({frameCache().frame("nopoint.png")}, NOTICE_FRAME_TIME, NOTICE_POSITION,
                           nopointEnd),
             NOTICE_Z);
}

// The wallet may have changed since the popup opened: the purchase pays from the wallet as it is
// stored now, and the stock and the wallet change together or not at all.
void UIShopPopupWindow::buy() {
    const int item = m_ItemNum;
    logLine("itemCnt %d", stockOf(item));
    const int quantity = numberOn(*m_CountLabel);
    const int price = m_PriceList[item - 1];
    // With a quantity of 0 nothing is written, but the shop's labels are still refreshed and the
    // popup closes.
    if (quantity > 0) {
        if (store().getInt(keys::WALLET, 0) < price * quantity) {
            showNoPoints();
            // The popup stays open, so that the player can lower the quantity and try again.
            return;
        }
        store().transact([item, quantity, price](KeyValueStore& stored) {
            const std::string stockKey = keys::itemStock(item);
            // A negative stored stock counts as none, which also keeps the subtraction below from
            // overflowing.
            const int owned = std::max(stored.getInt(stockKey, 0), 0);
            const int bought = std::min(quantity, std::numeric_limits<int>::max() - owned);
            stored.setInt(stockKey, owned + bought);
            // Charges for what was really added, not for what was asked: if only 2 of 5 fit in the
            // stock, 2 are paid for.
            stored.setInt(keys::WALLET, stored.getInt(keys::WALLET, 0) - price * bought);
        });
    }
    m_Owner->moneyLabel->setText(std::to_string(store().getInt(keys::WALLET, 0)));
    m_Owner->addItemCnt(item, stockOf(item));
    closePopup();
}

}  // namespace game
