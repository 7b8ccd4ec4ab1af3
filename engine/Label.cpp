/*
 * Paints text lazily: changing the text or style just marks the picture stale, and the next
 * measuring or drawing repaints it once.
 */
#include "engine/Label.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

Label::Label(std::string text, TextStyle style, Vec2 position, Size box)
    : m_text(std::move(text)), m_style(std::move(style)) {
    setAnchor(CENTRE_ANCHOR);
    setPosition(position);
    setContentSize(box);
}

void Label::setText(std::string text) {
    m_text = std::move(text);
    m_stale = true;
}

TextStyle& Label::restyle() {
    // The mark is set when the reference is handed out, so changes made through a kept reference
    // after the next paint go unnoticed.
    m_stale = true;
    return m_style;
}

Size Label::textSize() {
    if (std::exchange(m_stale, false)) {
        m_painted = makeFrame(m_text, services().text.paint(m_text, m_style));
    }
    return m_painted ? m_painted->size() : Size{};
}

void Label::drawSelf(Canvas& canvas, const Transform& toScene) {
    const Size size = textSize();
    if (!m_painted) return;
    const Size box = contentSize();
    // Text 200 wide in a box of 100 is halved; text 50 wide keeps its size, as the factor stops at
    // 1.
    const float fit = box.width > 0 ? std::min(box.width / size.width, 1.F) : 1;
    const Transform centred = Transform::translation(box.centre() - size.centre() * fit);
    canvas.quads.push_back({m_painted, toScene * centred * Transform::scaling(fit, fit)});
}

}  // namespace engine
