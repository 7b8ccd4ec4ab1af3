#include "platform/sdl/TtfTextPainter.h"

#include "engine/Log.h"
#include "platform/sdl/Pixels.h"

namespace platform {

TtfTextPainter::~TtfTextPainter() {
    if (m_fonts.empty()) return;
    m_fonts.clear();
    TTF_Quit();
}

TTF_Font* TtfTextPainter::font(const std::string& file, int size) {
    if (m_fonts.empty()) TTF_Init();
    const auto [entry, isNew] = m_fonts.try_emplace({file, size});
    if (isNew) {
        entry->second.reset(TTF_OpenFont(m_assets.find(file).value_or("").c_str(), size));
        if (entry->second) {
            TTF_SetFontWrappedAlign(entry->second.get(), TTF_WRAPPED_ALIGN_CENTER);
        } else {
            engine::logError("missing or unreadable font: %s", file.c_str());
        }
    }
    return entry->second.get();
}

engine::Image TtfTextPainter::paint(const std::string& text, const engine::TextStyle& style) {
    TTF_Font* face = font(style.font == engine::DISPLAY_FONT ? DISPLAY_FONT_FILE : SYSTEM_FONT_FILE,
                          static_cast<int>(style.size));
    if (face == nullptr) return {};
    const auto [red, green, blue, alpha] = style.color;
    const Surface surface(TTF_RenderUTF8_Blended_Wrapped(
        face, text.c_str(), {red, green, blue, alpha}, style.wrapWidth));
    if (!surface) return {};

    engine::Image image{surface->w, surface->h, {}};
    for (int y = 0; y < surface->h; ++y) {
        image.pixels.insert(image.pixels.end(), rowOf(*surface, y),
                            rowOf(*surface, y) + surface->w);
    }
    return image;
}

}  // namespace platform
