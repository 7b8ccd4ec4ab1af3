#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "engine/services/TextPainter.h"
#include "platform/sdl/Owned.h"
#include "platform/storage/AssetFolders.h"

namespace platform {

/// Sets text in the two fonts that come with the assets.
class TtfTextPainter final : public engine::TextPainter {
public:
    static constexpr const char* SYSTEM_FONT_FILE = "LiberationSans-Regular.ttf";
    static constexpr const char* DISPLAY_FONT_FILE = "Quicksand-Bold.ttf";

    explicit TtfTextPainter(const AssetFolders& assets) : m_assets(assets) {}
    TtfTextPainter(const TtfTextPainter&) = delete;
    TtfTextPainter& operator=(const TtfTextPainter&) = delete;
    ~TtfTextPainter() override;

    engine::Image paint(const std::string& text, const engine::TextStyle& style) override;

private:
    TTF_Font* font(const std::string& file, int size);

    const AssetFolders& m_assets;
    std::map<std::pair<std::string, int>, Owned<TTF_Font, TTF_CloseFont>> m_fonts;
};

}  // namespace platform
