#include "Classes/menus/UIPlayPopupWindow.h"

#include "Classes/menus/MenuViews.h"
#include "Classes/menus/PlayLevelScene.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_PROCEED = 7008;
constexpr float VEIL_SCALE = 3;

}  // namespace

std::shared_ptr<UIPlayPopupWindow> UIPlayPopupWindow::create(PlayLevelScene& owner) {
    auto popup = initialised<UIPlayPopupWindow>();
    if (!popup) return nullptr;
    popup->m_Owner = &owner;
    popup->initMakeView();
    return popup;
}

void UIPlayPopupWindow::initMakeView() {
    // The veil dims the stage buttons, which wait while the popup is up. It is drawn three times
    // the window's size, so that it covers the window all the way down the popup's slide.
    const auto veil = fileSprite("stopped.png", windowCentre());
    veil->setScale(VEIL_SCALE);
    addChild(veil);
    addChild(fileSprite("pop_up.png", windowCentre()));
    addMenuButton(*this, "proceed", {320, 450}, TAG_PROCEED,
                  std::bind_front(&UIPlayPopupWindow::touchButton, this));
}

void UIPlayPopupWindow::touchButton(Button& /*sender*/, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    m_Owner->popupOpen = 0;
    m_Owner->goPlay();
    closePopup();
}

}  // namespace game
