#pragma once

#include <memory>

#include "Classes/foundation/UI_PopupWindowBase.h"

namespace game {

/// Shows the points of the stage game that has just ended. It takes every touch, and its one button
/// reports POPUP_RESULT_QUIT.
class UI_GameResultWindow final : public UI_PopupWindowBase {
public:
    static std::shared_ptr<UI_GameResultWindow> create() {
        return initialised<UI_GameResultWindow>();
    }

    bool onInit() override;
    bool claimsTouch(engine::Vec2 /*point*/) const override { return true; }

private:
    void onBtnCallback_Close();
};

}  // namespace game
