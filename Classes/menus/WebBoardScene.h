#pragma once

#include "Classes/menus/Addresses.h"
#include "Classes/menus/WebPageScene.h"

namespace game {

/// The maker's web board.
class WebBoardScene final : public WebPageScene {
public:
    explicit WebBoardScene(int /*unused*/) : WebPageScene(addresses::boardPage()) { init(); }
};

}  // namespace game
