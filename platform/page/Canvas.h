#pragma once

#include <litehtml/litehtml.h>

#include "engine/Image.h"
#include "platform/page/Font.h"
#include "platform/page/Picture.h"

namespace platform::page {

/// Paints CSS boxes and text into an image, which starts white.
class Canvas {
public:
    /// One CSS pixel becomes `scale` pixels of the image.
    Canvas(engine::Image& image, double scale);

    /// `picture` may be null.
    void drawBackground(const litehtml::background_paint& paint, cairo_surface_t* picture);
    /// Every style of line is drawn solid.
    void drawBorders(const litehtml::borders& borders, const litehtml::position& box);
    void drawBullet(const litehtml::list_marker& marker);
    void drawText(Font& font, const char* text, const litehtml::web_color& colour,
                  const litehtml::position& box);

    void pushClip(const litehtml::position& box, const litehtml::border_radiuses& radii);
    void popClip();

private:
    void drawPicture(const litehtml::background_paint& paint, cairo_surface_t* picture);
    void traceBox(const litehtml::position& box, const litehtml::border_radiuses& radii = {});
    void setColour(const litehtml::web_color& colour);
    [[nodiscard]] cairo_t* cairo() const { return m_cairo.get(); }

    Owned<cairo_t, cairo_destroy> m_cairo;
};

}  // namespace platform::page
