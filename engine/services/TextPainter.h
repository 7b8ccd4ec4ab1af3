#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Image.h"

namespace engine {

/// Also stands in for any font that a painter does not have.
constexpr const char* SYSTEM_FONT = "Arial";
/// The typeface of the pictures' own lettering.
constexpr const char* DISPLAY_FONT = "Display";

struct TextStyle {
    std::string font = SYSTEM_FONT;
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
