/*
 * A dialog over the stage select whose one button makes the screen's own buttons answer again, has
 * the screen start the video, and closes.
 */
#pragma once

#include <memory>

#include "Classes/foundation/UI_PopupWindowBase.h"
#include "engine/Button.h"

namespace game {

class PlayLevelScene;

/// Offers the video that opens a stage.
class UIPlayPopupWindow final : public UI_PopupWindowBase {
public:
    static std::shared_ptr<UIPlayPopupWindow> create(PlayLevelScene& owner);

private:
    void initMakeView();
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    PlayLevelScene* m_Owner = nullptr;
};

}  // namespace game
