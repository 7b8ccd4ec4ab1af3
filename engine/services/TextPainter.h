#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Image.h"

namespace engine {

struct TextStyle {
    std::string font = "Arial";
    float size = 20;
    Color color = WHITE;
    int wrapWidth = 0;  ///< With 0, lines break only where the text does.
};

/// Sets text in a system font.
class TextPainter {
public:
    virtual ~TextPainter() = default;

    /// The lines of `text`, centred under one another on a transparent ground.
    virtual Image paint(const std::string& text, const TextStyle& style) = 0;
};

}  // namespace engine
