/*
 * Builds the window shown when a stage game ends and reports its button to the callback set by the
 * scene. The points come from the store, so they must be written there before the window is
 * created.
 */
#include "Classes/play/UI_GameResultWindow.h"

#include "Classes/foundation/StoreKeys.h"
#include "Classes/foundation/Views.h"
#include "engine/Button.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {

bool UI_GameResultWindow::onInit() {
    UI_PopupWindowBase::onInit();
    // The children's positions count from here, so the button at -400 sits 400 below the window's
    // centre.
    setPosition(windowCentre());

    addChild(fileSprite("stopped.png", {0, 0}), 0);
    addChild(fileSprite("gameover.png", {0, -100}), 1);
    addChild(numberLabel(store().getInt(keys::STAGE_MONEY, 0), 60, {300, 60}, {-50, -180}), 2);

    const auto quit = [this](Button&, TouchEventType type) {
        if (type == TouchEventType::Ended) onBtnCallback_Close();
    };
    addChild(std::make_shared<Button>(frameCache().frame("b_quit.png"),
                                      frameCache().frame("b_quit_s.png"), Vec2{0, -400}, quit),
             100);
    return true;
}

// The result is set before the callback, which reads it to decide where to go; closing comes last.
void UI_GameResultWindow::onBtnCallback_Close() {
    m_Result = POPUP_RESULT_QUIT;
    onCallBackFunc();
    closePopup();
}

}  // namespace game
