#pragma once

#include <litehtml/litehtml.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "platform/page/Canvas.h"
#include "platform/page/Parts.h"

namespace platform::page {

/// All that litehtml asks of the world while it lays out and draws one page: fonts, pictures,
/// stylesheets, the size of the view, and a canvas.
class Container final : public litehtml::document_container {
public:
    Container(Parts& parts, std::string pageUrl);

    /// Looks up the default font, for which fontconfig reads its configuration, scans the font
    /// folders, and may write its cache.
    static void prepareFonts();

    /// In CSS pixels.
    void setView(int width, int height) { m_view = {0, 0, width, height}; }

    /// Draws the part `area` of a document that was made with this container.
    void paint(litehtml::document& document, Canvas& canvas, const litehtml::position& area);

    /// What the page's relative addresses start from.
    [[nodiscard]] const std::string& baseUrl() const { return m_baseUrl; }

private:
    using Handle = litehtml::uint_ptr;

    static constexpr const char* DEFAULT_FONT = "sans-serif";
    static constexpr int DEFAULT_FONT_SIZE = 16;

    // Text. A font's handle is its place in m_fonts, counted from 1.
    Handle create_font(const char* families, int size, int weight, litehtml::font_style style,
                       unsigned decoration, litehtml::font_metrics* metrics) override;
    void delete_font(Handle /*font*/) override {}
    int text_width(const char* text, Handle font) override;
    void transform_text(std::string& text, litehtml::text_transform transform) override;
    [[nodiscard]] int pt_to_px(int points) const override;
    [[nodiscard]] int get_default_font_size() const override;
    [[nodiscard]] const char* get_default_font_name() const override { return DEFAULT_FONT; }

    // The page's parts.
    void set_base_url(const char* url) override;
    void import_css(std::string& text, const std::string& url, std::string& base) override;
    void load_image(const char* source, const char* base, bool redraw) override;
    void get_image_size(const char* source, const char* base, litehtml::size& size) override;

    // The view.
    void get_client_rect(litehtml::position& view) const override { view = m_view; }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(std::string& language, std::string& culture) const override;

    // Drawing; only during `paint`.
    void draw_text(Handle target, const char* text, Handle font, litehtml::web_color colour,
                   const litehtml::position& box) override;
    void draw_list_marker(Handle target, const litehtml::list_marker& marker) override;
    void draw_background(Handle target, const litehtml::background_paint& background) override;
    void draw_borders(Handle target, const litehtml::borders& borders,
                      const litehtml::position& box, bool isRoot) override;
    void set_clip(const litehtml::position& box, const litehtml::border_radiuses& radii,
                  bool clipsX, bool clipsY) override;
    void del_clip() override { m_canvas->popClip(); }

    // A still picture of a page has no title bar, pointer or elements of its own.
    void set_caption(const char* /*caption*/) override {}
    void set_cursor(const char* /*cursor*/) override {}
    void on_anchor_click(const char* /*url*/, const litehtml::element::ptr& /*anchor*/) override {}
    void link(const litehtml::document::ptr& /*document*/,
              const litehtml::element::ptr& /*element*/) override {}
    litehtml::element::ptr create_element(const char* /*tag*/,
                                          const litehtml::string_map& /*attributes*/,
                                          const litehtml::document::ptr& /*document*/) override {
        return nullptr;
    }

    Font& fontOf(Handle font) { return m_fonts.at(font - 1); }

    /// `base` is the address of the stylesheet that names `reference`; null or empty for the page.
    [[nodiscard]] std::string addressOf(const char* reference, const char* base) const;

    /// Null if it cannot be had.
    cairo_surface_t* picture(const char* source, const char* base);

    Parts& m_parts;
    std::string m_baseUrl;
    litehtml::position m_view;
    std::deque<Font> m_fonts;
    std::map<std::string, Surface> m_pictures;
    std::int64_t m_picturePixels = 0;
    std::set<std::string> m_stylesheets;
    Canvas* m_canvas = nullptr;
};

}  // namespace platform::page
