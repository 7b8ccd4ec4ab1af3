#pragma once

#include <memory>
#include <vector>

#include "Classes/foundation/UI_PopupWindowBase.h"
#include "engine/Button.h"

namespace game {

class ShopMainScene;

/// Sells up to 99 of one item. The quantity cannot rise beyond what the wallet pays for.
class UIShopPopupWindow final : public UI_PopupWindowBase {
public:
    static std::shared_ptr<UIShopPopupWindow> create(int item, ShopMainScene& owner);

    bool onInit() override;

private:
    void initMakeView();
    void touchButton(engine::Button& sender, engine::TouchEventType type);
    void changeQuantity(int change);
    /// Pays from the wallet as stored at this moment; shows the no-money notice if it cannot.
    void buy();
    void showNoPoints();
    static void nopointEnd(Node& notice) { notice.removeFromParent(); }

    int m_ItemNum = 0;
    engine::Label* m_CountLabel = nullptr;  ///< The only record of the quantity.
    engine::Label* m_CostLabel = nullptr;
    engine::Sprite* m_ItemSprite = nullptr;
    engine::Sprite* m_DetailSprite = nullptr;
    std::vector<int> m_PriceList;
    ShopMainScene* m_Owner = nullptr;
    int m_Money = 0;
};

}  // namespace game
