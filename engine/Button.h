#pragma once

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace engine {

/// A push button. It reports every event of a touch that began on it; a release off the button is
/// reported as cancelled. The callback may remove the button, or whatever holds it.
class Button : public Sprite {
public:
    using Callback = std::function<void(Button& sender, TouchEventType type)>;

    Button(FrameRef normal, FrameRef pressed, Vec2 position, Callback callback);

    /// Writes on the middle of the button.
    void setTitle(std::string text, TextStyle style);
    /// The label that setTitle made.
    Label& title() const { return *m_title; }

    /// A number that the button carries for its owner.
    int userData() const { return m_userData; }
    void setUserData(int value) { m_userData = value; }

    bool claimsTouch(Vec2 point) const override { return covers(point); }
    void onTouch(TouchEventType type, Vec2 point) override;
    void onTouchLost() override { setFrame(m_normal); }

private:
    FrameRef m_normal;
    FrameRef m_pressed;
    Callback m_callback;
    Label* m_title = nullptr;
    int m_userData = 0;
};

}  // namespace engine
