/*
 * A sprite that shows its pressed frame while a touch is held over it, and reports every touch
 * event to its callback.
 */
#include "engine/Button.h"

namespace engine {

Button::Button(FrameRef normal, FrameRef pressed, Vec2 position, Callback callback)
    : Sprite(normal, position),
      m_normal(std::move(normal)),
      m_pressed(std::move(pressed)),
      m_callback(std::move(callback)) {}

void Button::setTitle(std::string text, TextStyle style) {
    // The parent owns the label and m_title only points to it, so the old one is removed before
    // the pointer is replaced.
    if (m_title != nullptr) m_title->removeFromParent();
    m_title = &addChild(std::make_shared<Label>(std::move(text), std::move(style),
                                                contentSize().centre(), contentSize()));
}

void Button::onTouch(TouchEventType type, Vec2 point) {
    const bool inside = covers(point);
    const bool held = type == TouchEventType::Began || type == TouchEventType::Moved;
    setFrame(held && inside ? m_pressed : m_normal);
    // Lifting the finger outside counts as Cancelled, so Ended means a completed press.
    m_callback(*this, type == TouchEventType::Ended && !inside ? TouchEventType::Cancelled : type);
}

}  // namespace engine
