#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/services/TextPainter.h"
#include "platform/sdl/Owned.h"
#include "platform/storage/AssetFolders.h"

namespace platform {

/// Sets text in the two fonts that come with the assets. A copy of a font that cannot be read is
/// passed over, as a missing one is, for the next folder's.
class TtfTextPainter final : public engine::TextPainter {
public:
    static constexpr const char* SYSTEM_FONT_FILE = "LiberationSans-Regular.ttf";
    static constexpr const char* DISPLAY_FONT_FILE = "Quicksand-Bold.ttf";

    /// Throws `std::runtime_error`, with the display font's name, if no folder has a copy of it
    /// that can be read: without it, no message would have words.
    explicit TtfTextPainter(const AssetFolders& assets);
    TtfTextPainter(const TtfTextPainter&) = delete;
    TtfTextPainter& operator=(const TtfTextPainter&) = delete;
    ~TtfTextPainter() override;

    engine::Image paint(const std::string& text, const engine::TextStyle& style) override;

private:
    /// The first copy of the font file that can be read, found once.
    const std::optional<std::filesystem::path>& readableCopy(const std::string& file);
    TTF_Font* font(const std::string& file, int size);

    const AssetFolders& m_assets;
    std::map<std::string, std::optional<std::filesystem::path>> m_copies;
    std::map<std::pair<std::string, int>, Owned<TTF_Font, TTF_CloseFont>> m_fonts;
};

}  // namespace platform
