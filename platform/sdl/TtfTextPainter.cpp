/*
 * Turns strings into images through SDL_ttf. A call to paint chooses one of two font files, takes
 * the opened face for that file and size from a cache or opens it from the first readable copy in
 * the asset folders, and copies the rendered pixels out. Paths and faces are both remembered even
 * when the search fails, so a failure is logged once for each size.
 */
#include "platform/sdl/TtfTextPainter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "platform/sdl/Pixels.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using Font = Owned<TTF_Font, TTF_CloseFont>;

/// Whether the file is a font whose letters have outlines. One that has been cut short may still
/// open, with its outlines gone, and then draws every letter empty. A letter's measure tells so
/// without the shaping that a line of text would take.
bool canRead(const fs::path& file) {
    constexpr int PROBE_SIZE = 20;
    constexpr Uint32 PROBE = 'M';
    const Font font(TTF_OpenFont(file.c_str(), PROBE_SIZE));
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
    int advance = 0;
    // An M has ink, so its right edge must lie beyond its left; one without outlines has no such
    // width.
    return font &&
           TTF_GlyphMetrics32(font.get(), PROBE, &left, &right, &bottom, &top, &advance) == 0 &&
           right > left;
}

}  // namespace

TtfTextPainter::TtfTextPainter(const AssetFolders& assets) : m_assets(assets) {
    TTF_Init();
    if (readableCopy(DISPLAY_FONT_FILE)) return;
    // No destructor runs for a constructor that throws, so TTF_Init is undone here.
    TTF_Quit();
    std::string copies;
    for (const fs::path& copy : m_assets.findAll(DISPLAY_FONT_FILE)) {
        copies += (copies.empty() ? "" : " or ") + copy.string();
    }
    throw std::runtime_error(copies.empty()
                                 ? std::string("the font ") + DISPLAY_FONT_FILE + " is missing"
                                 : "cannot read the font " + copies);
}

TtfTextPainter::~TtfTextPainter() {
    // The faces must be closed while SDL_ttf is still running; left to the member's own
    // destruction, they would outlive TTF_Quit.
    m_fonts.clear();
    TTF_Quit();
}

const std::optional<fs::path>& TtfTextPainter::readableCopy(const std::string& file) {
    // The new entry starts empty and stays so if no copy can be read, which spares later calls the
    // search.
    const auto [entry, isNew] = m_copies.try_emplace(file);
    if (!isNew) return entry->second;
    const std::vector<fs::path> copies = m_assets.findAll(file);
    const auto readable = std::ranges::find_if(copies, canRead);
    if (readable == copies.end()) return entry->second;
    for (auto passed = copies.begin(); passed != readable; ++passed) {
        engine::logError("unreadable font passed over: %s", passed->c_str());
    }
    return entry->second = *readable;
}

TTF_Font* TtfTextPainter::font(const std::string& file, int size) {
    const auto [entry, isNew] = m_fonts.try_emplace({file, size});
    if (isNew) {
        if (const auto& copy = readableCopy(file)) {
            entry->second.reset(TTF_OpenFont(copy->c_str(), size));
        }
        if (entry->second) {
            TTF_SetFontWrappedAlign(entry->second.get(), TTF_WRAPPED_ALIGN_CENTER);
        } else {
            engine::logError("missing or unreadable font: %s", file.c_str());
        }
    }
    return entry->second.get();
}

engine::Image TtfTextPainter::paint(const std::string& text, const engine::TextStyle& style) {
    // The size loses its fraction, so 20.2 and 20.7 share the face of size 20.
    TTF_Font* face = font(style.font == engine::DISPLAY_FONT ? DISPLAY_FONT_FILE : SYSTEM_FONT_FILE,
                          static_cast<int>(style.size));
    if (face == nullptr) return {};
    const auto [red, green, blue, alpha] = style.color;
    const Surface surface(TTF_RenderUTF8_Blended_Wrapped(
        face, text.c_str(), {red, green, blue, alpha}, style.wrapWidth));
    if (!surface) return {};

    engine::Image image{surface->w, surface->h, {}};
    // Rows of a surface may be padded, so each is copied by its width alone.
    for (int y = 0; y < surface->h; ++y) {
        image.pixels.insert(image.pixels.end(), rowOf(*surface, y),
                            rowOf(*surface, y) + surface->w);
    }
    return image;
}

}  // namespace platform
