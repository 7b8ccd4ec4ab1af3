#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <map>

#include "engine/services/TextPainter.h"
#include "platform/sdl/Owned.h"

namespace platform {

/// Sets all text in one font file, whichever font it names.
class TtfTextPainter final : public engine::TextPainter {
public:
    explicit TtfTextPainter(std::filesystem::path fontFile) : m_fontFile(std::move(fontFile)) {}
    TtfTextPainter(const TtfTextPainter&) = delete;
    TtfTextPainter& operator=(const TtfTextPainter&) = delete;
    ~TtfTextPainter() override;

    engine::Image paint(const std::string& text, const engine::TextStyle& style) override;

private:
    TTF_Font* font(int size);

    std::filesystem::path m_fontFile;
    std::map<int, Owned<TTF_Font, TTF_CloseFont>> m_fonts;
};

}  // namespace platform
