/*
 * Paints what litehtml lays out into an image's own pixels through cairo. The constructor binds a
 * context to those pixels, so they must stay in place while the canvas draws. Backgrounds,
 * borders, square bullets and clips get their shapes from `traceBox`, which adds to the current
 * path; the fill or clip that follows uses the path up. `drawBackground` and `drawBorders` undo
 * their own clips, while that of `pushClip` lasts until `popClip`.
 */
#include "platform/page/Canvas.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <tuple>
#include <utility>

namespace platform::page {
namespace {

constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr double QUARTER_TURN = std::numbers::pi / 2;

struct Point {
    double x;
    double y;
};

/// Clockwise from the top left.
std::array<Point, 4> cornersOf(const litehtml::position& box) {
    const double left = box.left();
    const double top = box.top();
    const double right = box.right();
    const double bottom = box.bottom();
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

/// For each of those corners, the way into the box.
constexpr std::array<Point, 4> INWARDS{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

bool isDrawn(const litehtml::border& side) {
    return side.width > 0 && side.style != litehtml::border_style_none &&
           side.style != litehtml::border_style_hidden;
}

// Widths are left out: sides of 1 and 3 in one colour still form a single ring, which
// `drawBorders` can fill at once.
bool looksAlike(const litehtml::border& a, const litehtml::border& b) {
    const auto look = [](const litehtml::border& side) {
        return std::tuple(isDrawn(side), side.color.red, side.color.green, side.color.blue,
                          side.color.alpha);
    };
    return look(a) == look(b);
}

}  // namespace

Canvas::Canvas(engine::Image& image, double scale) {
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, WHITE);
    const Surface surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_RGB24, image.width,
        image.height, cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width)));
    // The context holds its own reference to the surface, which may therefore go out of scope
    // here.
    m_cairo.reset(cairo_create(surface.get()));
    cairo_scale(cairo(), scale, scale);
    // A box traced inside another then cuts a hole in it, which `drawBorders` relies on for its
    // ring.
    cairo_set_fill_rule(cairo(), CAIRO_FILL_RULE_EVEN_ODD);
}

void Canvas::drawBackground(const litehtml::background_paint& paint, cairo_surface_t* picture) {
    cairo_save(cairo());
    // The root's background fills the view, however short the page is.
    if (!paint.is_root) {
        // The two clips intersect. An empty `clip_box` traces nothing, and clipping to an empty
        // path hides everything.
        traceBox(paint.border_box, paint.border_radius);
        cairo_clip(cairo());
        traceBox(paint.clip_box);
        cairo_clip(cairo());
    }
    setColour(paint.color);
    cairo_paint(cairo());
    if (picture != nullptr) drawPicture(paint, picture);
    cairo_restore(cairo());
}

void Canvas::drawPicture(const litehtml::background_paint& paint, cairo_surface_t* picture) {
    const litehtml::position tile(paint.position_x, paint.position_y, paint.image_size.width,
                                  paint.image_size.height);
    if (tile.width <= 0 || tile.height <= 0) return;

    // Cairo repeats a picture both ways or not at all, so the unwanted copies are clipped off.
    Point from{};
    Point to{};
    cairo_clip_extents(cairo(), &from.x, &from.y, &to.x, &to.y);
    const bool once = paint.repeat == litehtml::background_repeat_no_repeat;
    if (once || paint.repeat == litehtml::background_repeat_repeat_y) {
        from.x = tile.left();
        to.x = tile.right();
    }
    if (once || paint.repeat == litehtml::background_repeat_repeat_x) {
        from.y = tile.top();
        to.y = tile.bottom();
    }
    // A tile of 50 by 30 at (10, 20), repeated along x in a clip from 0 to 200, gives the strip
    // from (0, 20) to (200, 50).
    cairo_rectangle(cairo(), from.x, from.y, to.x - from.x, to.y - from.y);
    cairo_clip(cairo());

    // The transform changes only now, since the strip above is in page coordinates, and before the
    // source is set, since that fixes where the picture lies. A picture 100 wide on a tile of 50
    // is scaled by 0.5.
    cairo_translate(cairo(), tile.x, tile.y);
    cairo_scale(cairo(), static_cast<double>(tile.width) / cairo_image_surface_get_width(picture),
                static_cast<double>(tile.height) / cairo_image_surface_get_height(picture));
    cairo_set_source_surface(cairo(), picture, 0, 0);
    // Padding keeps the edges of a single scaled picture from fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cairo()),
                             once ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
    cairo_paint(cairo());
}

// The border is the ring between the box and its inside. Where the sides differ, each paints the
// part of the ring that lies between the mitres of its two corners.
void Canvas::drawBorders(const litehtml::borders& borders, const litehtml::position& box) {
    litehtml::margins widths;
    widths.left = borders.left.width;
    widths.top = borders.top.width;
    widths.right = borders.right.width;
    widths.bottom = borders.bottom.width;
    litehtml::position inside = box;
    inside -= widths;
    litehtml::border_radiuses insideRadii = borders.radius;
    insideRadii -= widths;
    // If the borders leave no inside, `traceBox` adds nothing for it and the whole box is filled.
    const auto fillRing = [&](const litehtml::border& side) {
        if (!isDrawn(side)) return;
        traceBox(box, borders.radius);
        traceBox(inside, insideRadii);
        setColour(side.color);
        cairo_fill(cairo());
    };

    // In the order of `cornersOf`, so each side runs from the corner of its own index to the next;
    // the left side, 3, wraps round to corner 0.
    const std::array sides{borders.top, borders.right, borders.bottom, borders.left};
    if (std::ranges::all_of(sides, [&](const auto& side) { return looksAlike(side, sides[0]); })) {
        fillRing(sides[0]);
        return;
    }
    const auto outer = cornersOf(box);
    const auto inner = cornersOf(inside);
    // Rounded inner corners let the ring reach into the inner rectangle, so each side's clip goes
    // on to the middle and does not stop at the inner edge.
    const Point middle{(inner[0].x + inner[2].x) / 2, (inner[0].y + inner[2].y) / 2};
    for (std::size_t side = 0; side < sides.size(); ++side) {
        const std::size_t next = (side + 1) % sides.size();
        cairo_save(cairo());
        for (const Point& point : {outer[side], outer[next], inner[next], middle, inner[side]}) {
            cairo_line_to(cairo(), point.x, point.y);
        }
        cairo_clip(cairo());
        fillRing(sides[side]);
        cairo_restore(cairo());
    }
}

void Canvas::drawBullet(const litehtml::list_marker& marker) {
    if (marker.marker_type == litehtml::list_style_type_none) return;
    const litehtml::position& box = marker.pos;
    const double radius = box.width / 2.0;
    if (marker.marker_type == litehtml::list_style_type_square) {
        traceBox(box);
    } else {
        cairo_arc(cairo(), box.x + radius, box.y + radius, radius, 0, 4 * QUARTER_TURN);
    }
    setColour(marker.color);
    cairo_fill(cairo());
}

void Canvas::drawText(Font& font, const char* text, const litehtml::web_color& colour,
                      const litehtml::position& box) {
    setColour(colour);
    font.draw(cairo(), text, box.x, box.y);
}

// Clips nest, each narrowing the one before, and an empty box hides everything until its
// `popClip`.
void Canvas::pushClip(const litehtml::position& box, const litehtml::border_radiuses& radii) {
    cairo_save(cairo());
    traceBox(box, radii);
    cairo_clip(cairo());
}

// Called once for each `pushClip`: a restore without its save puts the cairo context into an error
// state, after which it draws nothing.
void Canvas::popClip() { cairo_restore(cairo()); }

void Canvas::traceBox(const litehtml::position& box, const litehtml::border_radiuses& radii) {
    if (box.width <= 0 || box.height <= 0) return;
    const auto corners = cornersOf(box);
    const std::array<std::pair<int, int>, 4> cornerRadii{{
        {radii.top_left_x, radii.top_left_y},
        {radii.top_right_x, radii.top_right_y},
        {radii.bottom_right_x, radii.bottom_right_y},
        {radii.bottom_left_x, radii.bottom_left_y},
    }};

    // Keeps a line from being drawn from the end of an earlier box in the same path.
    cairo_new_sub_path(cairo());
    double angle = 2 * QUARTER_TURN;
    for (std::size_t i = 0; i < corners.size(); ++i, angle += QUARTER_TURN) {
        const auto [x, y] = cornerRadii[i];
        if (x <= 0 || y <= 0) {
            cairo_line_to(cairo(), corners[i].x, corners[i].y);
            continue;
        }
        // A corner that would pass the middle of a side shrinks, keeping its shape.
        const double shrink = std::min({1.0, box.width / (2.0 * x), box.height / (2.0 * y)});
        // A box of 100 by 40 with radii of 30 gives min(1, 1.67, 0.67), so the corner becomes 20
        // by 20.
        cairo_save(cairo());
        cairo_translate(cairo(), corners[i].x, corners[i].y);
        cairo_scale(cairo(), x * shrink, y * shrink);
        // This is a unit circle in the scaled space: with radii of 10 and 20 at (0, 0), the first
        // arc goes from (0, 20) to (10, 0). Restoring the transform leaves the path already traced
        // as it is.
        cairo_arc(cairo(), INWARDS[i].x, INWARDS[i].y, 1, angle, angle + QUARTER_TURN);
        cairo_restore(cairo());
    }
    cairo_close_path(cairo());
}

void Canvas::setColour(const litehtml::web_color& colour) {
    constexpr double FULL = 255;
    cairo_set_source_rgba(cairo(), colour.red / FULL, colour.green / FULL, colour.blue / FULL,
                          colour.alpha / FULL);
}

}  // namespace platform::page
