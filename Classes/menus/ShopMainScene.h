#pragma once

#include <memory>
#include <vector>

#include "Classes/MenuScene.h"
#include "engine/Button.h"

namespace game {

class UIShopPopupWindow;

/// The shop: the wallet, and each item with its stock. The buying is done by its popup.
class ShopMainScene final : public MenuScene {
public:
    explicit ShopMainScene(int /*unused*/) { init(); }

    /// Shows `count` as the item's stock.
    void addItemCnt(int item, int count);

private:
    friend class UIShopPopupWindow;

    void initValue() override;
    void initView() override;
    void itemButton(engine::Button& sender, engine::TouchEventType type);
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    /// The popup opened last, kept so that its result tells whether it is still open.
    std::shared_ptr<UIShopPopupWindow> shopPopup;
    engine::Label* moneyLabel = nullptr;
    std::vector<engine::Vec2> itemPositions;
};

}  // namespace game
