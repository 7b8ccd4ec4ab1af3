/*
 * Measures and draws text with Pango on a cairo target. The constructor turns a style into one
 * Pango layout and reads the metrics off a sample letter. Measuring and drawing then put their
 * text into that same layout, so a call replaces what the last one left there.
 */
#include "platform/page/Font.h"

#include <algorithm>

namespace platform::page {
namespace {

constexpr int MAX_SIZE = 1000;
/// A decoration's line is this many times thinner than the text is high.
constexpr int HEIGHT_PER_LINE_WIDTH = 16;

/// Letters keep their true shapes and places, because the finished page is shown scaled.
Owned<PangoContext> unhintedContext() {
    Owned<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    const Owned<cairo_font_options_t, cairo_font_options_destroy> options(
        cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context.get(), options.get());
    // Otherwise Pango would move glyphs to whole pixels, and the gaps between letters would look
    // uneven once scaled.
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

}  // namespace

// The layout holds its own reference to the context, so the temporary may go when this initializer
// ends.
Font::Font(const Style& style)
    : m_layout(pango_layout_new(unhintedContext().get())), m_decoration(style.decoration) {
    std::string families = style.families;
    // Pango takes a plain list with commas, so "Open Sans", serif has to become Open Sans, serif.
    std::erase_if(families, [](char letter) { return letter == '"' || letter == '\''; });

    const Owned<PangoFontDescription, pango_font_description_free> face(
        pango_font_description_new());
    pango_font_description_set_family(face.get(), families.c_str());
    // Pango counts in fractions of a pixel, PANGO_SCALE to one. A size of 0 is raised to 1.
    pango_font_description_set_absolute_size(face.get(),
                                             std::clamp(style.size, 1, MAX_SIZE) * PANGO_SCALE);
    pango_font_description_set_weight(face.get(), static_cast<PangoWeight>(style.weight));
    pango_font_description_set_style(face.get(),
                                     style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(m_layout.get(), face.get());

    PangoRectangle ink;
    PangoRectangle box;
    pango_layout_set_text(m_layout.get(), "x", -1);
    pango_layout_get_extents(m_layout.get(), &ink, &box);
    m_metrics.height = PANGO_PIXELS(box.height);
    m_metrics.ascent = PANGO_PIXELS(pango_layout_get_baseline(m_layout.get()));
    // Taken as the rest, not rounded by itself, so that ascent and descent add up to the height
    // exactly.
    m_metrics.descent = m_metrics.height - m_metrics.ascent;
    // The ink rectangle hugs the letter, while the other box has the height of the whole line.
    m_metrics.x_height = PANGO_PIXELS(ink.height);
    m_metrics.draw_spaces = m_decoration != litehtml::font_decoration_none;
}

int Font::widthOf(const char* text) {
    int width = 0;
    pango_layout_set_text(m_layout.get(), text, -1);
    pango_layout_get_size(m_layout.get(), &width, nullptr);
    return PANGO_PIXELS(width);
}

void Font::draw(cairo_t* cairo, const char* text, int x, int y) {
    // This also puts the text into the layout, so it must come before the line is shown below.
    const int width = widthOf(text);
    const int baseline = y + m_metrics.ascent;
    cairo_move_to(cairo, x, baseline);
    pango_cairo_show_layout_line(cairo, pango_layout_get_line_readonly(m_layout.get(), 0));

    // A height of 40 gives 40 / 16 = 2 pixels; anything under 32 gives 1.
    const int thickness = std::max(1, m_metrics.height / HEIGHT_PER_LINE_WIDTH);
    const auto decorate = [&](unsigned kind, int top) {
        if ((m_decoration & kind) != 0) cairo_rectangle(cairo, x, top, width, thickness);
    };
    decorate(litehtml::font_decoration_underline, baseline + thickness);
    decorate(litehtml::font_decoration_linethrough, baseline - m_metrics.x_height / 2);
    decorate(litehtml::font_decoration_overline, y);
    cairo_fill(cairo);
}

}  // namespace platform::page
