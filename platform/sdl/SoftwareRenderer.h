#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sdl/Renderer.h"

namespace platform {

/// Draws without a GPU, where copying pixels is cheap and all else is dear. Two things keep it to
/// copying, and to little of that.
///
/// A frame is scaled and turned once, with a proper filter, into a stamp of its size on screen;
/// from then on drawing it is a plain copy. And each target remembers the stamps that it shows, so
/// that only the places where one has come or gone are drawn again and sent to the display.
class SoftwareRenderer final : public Renderer {
public:
    using Renderer::Renderer;

private:
    struct Stamp;
    struct Stamps;

    /// A stamp at its place.
    struct Print {
        std::shared_ptr<const Stamp> stamp;
        engine::PixelRect area;
        std::uint8_t opacity;

        bool operator==(const Print&) const = default;
    };
    using Prints = std::vector<Print>;
    struct PrintHash {
        std::size_t operator()(const Print& print) const;
    };

    void repaint(std::size_t target, const engine::DrawList& quads) override;
    void paintOver(const engine::DrawList& quads) override;
    void forget(std::size_t target) override;
    void showInWindow() override;

    /// Leaves out what would not show.
    Prints printsOf(const engine::DrawList& quads);
    bool missesViewport(const engine::Rect& bounds) const;
    std::shared_ptr<const Stamp> stampOf(const engine::SpriteFrame& frame, engine::Transform map);
    std::shared_ptr<const Stamp> makeStamp(const engine::SpriteFrame& frame,
                                           const engine::Transform& map, Stamps& stamps);
    /// Rectangles within `within` that cover all that differs there between the two lists, and do
    /// not overlap.
    static std::vector<SDL_Rect> damageBetween(const Prints& before, const Prints& after,
                                               SDL_Rect within);
    void draw(const Prints& prints, const SDL_Rect& within);

    std::array<std::optional<Prints>, TARGETS> m_printed;
    /// What has to go to the display; nothing here means the whole window.
    std::optional<std::vector<SDL_Rect>> m_windowDamage;
};

}  // namespace platform
