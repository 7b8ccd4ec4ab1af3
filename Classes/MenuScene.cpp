/*
 * Runs a menu's set-up in fixed order, so that initView can use what initValue has set.
 */
#include "Classes/MenuScene.h"

#include "Classes/Navigation.h"

namespace game {

bool MenuScene::init() {
    if (!Layer::init()) return false;
    onBackKey(*this, [this] { goToTitle(*this); });
    initValue();
    initView();
    return true;
}

}  // namespace game
