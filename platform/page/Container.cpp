/*
 * Answers litehtml's questions during layout and drawing by passing them on to fonts, the page's
 * parts and a canvas. Layout asks for text widths and picture sizes, and drawing later finds the
 * same fonts and decoded pictures again in the maps and lists kept here. References are first
 * resolved to full addresses, which then serve as keys for pictures and stylesheets. The drawing
 * callbacks need the canvas that `paint` lends them, so they work only while it runs.
 */
#include "platform/page/Container.h"

#include <utility>

#include "platform/page/Address.h"
#include "platform/page/Encoding.h"

namespace platform::page {
namespace {

constexpr int PIXELS_PER_INCH = 96;
constexpr int POINTS_PER_INCH = 72;
constexpr int BITS_PER_COLOUR = 8;
// Shared by all pictures of the container, not granted to each: a single one of 6000 by 4000 uses
// it up.
constexpr std::int64_t MAX_PIXELS_OF_PICTURES = 24'000'000;

}  // namespace

Container::Container(Parts& parts, std::string pageUrl)
    : m_parts(parts), m_baseUrl(std::move(pageUrl)) {}

void Container::prepareFonts() {
    const Font font(Font::Style{.families = DEFAULT_FONT, .size = DEFAULT_FONT_SIZE});
}

void Container::paint(litehtml::document& document, Canvas& canvas,
                      const litehtml::position& area) {
    // The drawing callbacks follow this pointer without checking it, so it must be set before
    // `draw` calls them.
    m_canvas = &canvas;
    document.draw(0, 0, 0, &area);
    m_canvas = nullptr;
}

Container::Handle Container::create_font(const char* families, int size, int weight,
                                         litehtml::font_style style, unsigned decoration,
                                         litehtml::font_metrics* metrics) {
    // The handle is the list's size after adding, so the first font gets 1 and `fontOf` takes the
    // 1 off again. Fonts are not removed, which keeps earlier handles right.
    const Font& font = m_fonts.emplace_back(
        Font::Style{families, size, weight, style == litehtml::fontStyleItalic, decoration});
    if (metrics != nullptr) *metrics = font.metrics();
    return m_fonts.size();
}

int Container::text_width(const char* text, Handle font) { return fontOf(font).widthOf(text); }

void Container::transform_text(std::string& text, litehtml::text_transform transform) {
    // GLib's case functions need valid UTF-8, so other text stays as it is. On empty text,
    // stepping to the next character would pass the terminator.
    if (text.empty() || g_utf8_validate(text.c_str(), -1, nullptr) == FALSE) return;
    const auto change =
        transform == litehtml::text_transform_lowercase ? g_utf8_strdown : g_utf8_strup;
    // litehtml passes one word at a time.
    const char* word = text.c_str();
    // Counted in bytes, not characters: capitalizing "élan" gives 2, so "é" is changed and "lan"
    // is appended untouched. The changed part may differ in length, as "ß" becomes "SS".
    const gssize length = transform == litehtml::text_transform_capitalize
                              ? g_utf8_next_char(word) - word
                              : std::ssize(text);
    text = OwnedText(change(word, length)).get() + text.substr(length);
}

int Container::pt_to_px(int points) const {
    // Rounds towards zero: 12 points give 16 pixels, and 10 give 13 rather than 13.33. The 64-bit
    // product cannot overflow.
    return static_cast<int>(std::int64_t{points} * PIXELS_PER_INCH / POINTS_PER_INCH);
}

int Container::get_default_font_size() const { return DEFAULT_FONT_SIZE; }

void Container::set_base_url(const char* url) {
    if (url == nullptr) return;
    // A relative base is resolved against the base so far; an empty result leaves that one in
    // place.
    if (std::string base = addressOf(url, nullptr); !base.empty()) m_baseUrl = std::move(base);
}

void Container::import_css(std::string& text, const std::string& url, std::string& base) {
    // litehtml leaves single quotes around the name in an @import.
    const bool quoted = url.size() > 1 && url.starts_with('\'') && url.ends_with('\'');
    // `base` comes in as the address of the importing stylesheet and goes out as that of the
    // imported one, so that references inside it resolve against its own place.
    base = addressOf((quoted ? url.substr(1, url.size() - 2) : url).c_str(), base.c_str());
    // Each is read once, or one that imports itself would never end.
    if (m_stylesheets.insert(base).second) text = toUtf8(m_parts.part(base), "");
}

void Container::load_image(const char* source, const char* base, bool /*redraw*/) {
    m_parts.prefetch(addressOf(source, base));
}

void Container::get_image_size(const char* source, const char* base, litehtml::size& size) {
    // The first request for an address decodes the picture, so layout knows its true size. One
    // that cannot be had counts as 0 by 0.
    cairo_surface_t* surface = picture(source, base);
    size.width = surface != nullptr ? cairo_image_surface_get_width(surface) : 0;
    size.height = surface != nullptr ? cairo_image_surface_get_height(surface) : 0;
}

void Container::get_media_features(litehtml::media_features& media) const {
    media = {};
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_view.width;
    media.height = media.device_height = m_view.height;
    media.color = BITS_PER_COLOUR;
    media.resolution = PIXELS_PER_INCH;
}

void Container::get_language(std::string& language, std::string& culture) const {
    language = "en";
    culture.clear();
}

void Container::draw_text(Handle /*target*/, const char* text, Handle font,
                          litehtml::web_color colour, const litehtml::position& box) {
    m_canvas->drawText(fontOf(font), text, colour, box);
}

void Container::draw_list_marker(Handle /*target*/, const litehtml::list_marker& marker) {
    m_canvas->drawBullet(marker);
}

void Container::draw_background(Handle /*target*/, const litehtml::background_paint& background) {
    // Without an image the address is empty and `picture` gives null, which the canvas accepts.
    m_canvas->drawBackground(background,
                             picture(background.image.c_str(), background.baseurl.c_str()));
}

void Container::draw_borders(Handle /*target*/, const litehtml::borders& borders,
                             const litehtml::position& box, bool /*isRoot*/) {
    m_canvas->drawBorders(borders, box);
}

void Container::set_clip(const litehtml::position& box, const litehtml::border_radiuses& radii,
                         bool /*clipsX*/, bool /*clipsY*/) {
    m_canvas->pushClip(box, radii);
}

std::string Container::addressOf(const char* reference, const char* base) const {
    // By the rules for URLs an empty reference would mean the base itself, and the page would be
    // requested as its own picture.
    if (reference == nullptr || *reference == '\0') return "";
    return resolveAddress(base != nullptr && *base != '\0' ? base : m_baseUrl, reference);
}

cairo_surface_t* Container::picture(const char* source, const char* base) {
    const std::string url = addressOf(source, base);
    if (url.empty()) return nullptr;
    // The entry is made before decoding, so a picture that fails stays null and is not tried
    // again.
    const auto [entry, isNew] = m_pictures.try_emplace(url);
    Surface& surface = entry->second;
    if (isNew) {
        // Passes on what is left of the allowance: after a picture of 6000 by 3000, that is
        // 6,000,000 pixels.
        surface = decodePicture(m_parts.part(url), MAX_PIXELS_OF_PICTURES - m_picturePixels);
        if (surface) {
            m_picturePixels += std::int64_t{cairo_image_surface_get_width(surface.get())} *
                               cairo_image_surface_get_height(surface.get());
        }
    }
    return surface.get();
}

}  // namespace platform::page
