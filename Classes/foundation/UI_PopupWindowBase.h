#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Layer.h"

namespace game {

enum PopupResult : std::int32_t { POPUP_RESULT_QUIT, POPUP_RESULT_SHOWN, POPUP_RESULT_CLOSED };

/// A window laid over a screen. It is not modal by itself: a touch that misses its buttons goes on
/// to the screen.
class UI_PopupWindowBase : public engine::Layer {
public:
    using Callback = std::function<void(UI_PopupWindowBase& popup)>;
    using Callback2 = std::function<void(UI_PopupWindowBase& popup, int result)>;

    bool init() override;
    /// For what a popup can prepare before it knows the arguments of its `create`.
    virtual bool onInit() { return true; }

    /// Lays the popup over all else in `parent`, or with null in the running scene, and leaves
    /// input on.
    virtual void showPopup(engine::Node* parent);
    /// Takes the popup away, and leaves input on. Do nothing more with it afterwards.
    virtual void closePopup();
    /// Reports the result to the callbacks that are set.
    virtual void onCallBackFunc();

    void setCallBackFunc(Callback callback) { m_CallBackFunc = std::move(callback); }
    void setCallBackFunc2(Callback2 callback) { m_CallBackFunc2 = std::move(callback); }
    int getResult() const { return m_Result; }

protected:
    /// The first half of every popup's `create`: a new popup that has run init, or null.
    template <class Popup>
    static std::shared_ptr<Popup> initialised() {
        auto popup = std::make_shared<Popup>();
        return popup->init() ? popup : nullptr;
    }

    Callback m_CallBackFunc;
    Callback2 m_CallBackFunc2;
    int m_Result = POPUP_RESULT_QUIT;
    engine::Node* m_ParrentLayer = nullptr;
};

}  // namespace game
