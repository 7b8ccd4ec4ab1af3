#pragma once

#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/page/Owned.h"

namespace platform::page {

/// One typeface at one size, which measures and draws single words.
class Font {
public:
    struct Style {
        std::string families;  ///< A CSS list.
        int size = 0;          ///< In pixels.
        int weight = 0;
        bool italic = false;
        unsigned decoration = 0;  ///< A set of litehtml's `font_decoration_` bits.
    };

    explicit Font(const Style& style);

    [[nodiscard]] const litehtml::font_metrics& metrics() const { return m_metrics; }
    int widthOf(const char* text);

    /// Draws in cairo's current colour, from the top-left corner of the text's box.
    void draw(cairo_t* cairo, const char* text, int x, int y);

private:
    Owned<PangoLayout> m_layout;
    litehtml::font_metrics m_metrics;
    unsigned m_decoration;
};

}  // namespace platform::page
