#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/services/TextPainter.h"

namespace engine {

/// Text in a system font, centred on its position.
class Label : public Node {
public:
    /// Text that is wider than `box` is drawn smaller; without a box it is never.
    Label(std::string text, TextStyle style, Vec2 position, Size box = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    /// The style, for changing.
    TextStyle& restyle();
    /// The room that the text takes, before it is fitted to the box.
    Size textSize();

protected:
    void drawSelf(Canvas& canvas, const Transform& toScene) override;

private:
    std::string m_text;
    TextStyle m_style;
    FrameRef m_painted;
    bool m_stale = true;
};

}  // namespace engine
