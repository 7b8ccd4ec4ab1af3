#include "engine/Transition.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int TILE_COLUMNS = 10;
constexpr int TILE_ROWS = 18;
/// The share of the whole fade that one tile takes to vanish.
constexpr float TILE_SHARE = 0.3F;

float easeOut(float t) { return 1 - (1 - t) * (1 - t); }

/// What is left of a scene over which a wave is passing: each tile closes in on its own middle once
/// the wave has reached it. `sideways` is how much the wave leans: 0 comes straight down, 0.5 from
/// the top-right corner.
std::vector<Cutout> remainingTiles(Size window, float sideways, float progress) {
    const Size tile{window.width / TILE_COLUMNS, window.height / TILE_ROWS};
    std::vector<Cutout> tiles;
    for (int row = 0; row < TILE_ROWS; ++row) {
        for (int column = 0; column < TILE_COLUMNS; ++column) {
            const Vec2 at = pointAt(column, row);
            const float reached =
                1 - sideways * at.x / (TILE_COLUMNS - 1) - (1 - sideways) * at.y / (TILE_ROWS - 1);
            const float left =
                std::min(1 - (progress - reached * (1 - TILE_SHARE)) / TILE_SHARE, 1.F);
            if (left <= 0) continue;
            const Vec2 middle = Vec2{at.x * tile.width, at.y * tile.height} + tile.centre();
            const Rect rest = Rect::around(middle, {tile.width * left, tile.height * left});
            tiles.push_back({rest, rest});
        }
    }
    return tiles;
}

/// The whole scene, scaled about a point that lies `pivot` of the way across the window.
std::vector<Cutout> scaled(Size window, float pivot, float scale) {
    const Vec2 origin = Vec2{window.width * pivot, window.height / 2} * (1 - scale);
    return {{{{}, window}, {origin, {window.width * scale, window.height * scale}}}};
}

/// An upright strip of the scene, moved sideways.
std::vector<Cutout> strip(Size window, float from, float to, float width) {
    const Size size{width, window.height};
    return {{{{from, 0}, size}, {{to, 0}, size}}};
}

}  // namespace

std::vector<CutScene> Transition::compose(DrawList outgoing, DrawList incoming, Size window,
                                          float progress) const {
    CutScene old{std::move(outgoing), {}};
    CutScene next{std::move(incoming), scaled(window, 0, 1), true};
    const float eased = easeOut(progress);
    switch (kind) {
        case Kind::Cut: break;
        case Kind::TileFade: old.cutouts = remainingTiles(window, 0.5F, progress); break;
        case Kind::TileFadeDown: old.cutouts = remainingTiles(window, 0, progress); break;
        case Kind::ShrinkGrow:
            old.cutouts = scaled(window, 0.2F, 1 - eased);
            next.cutouts = scaled(window, 0.8F, eased);
            return {std::move(old), std::move(next)};
        case Kind::Slide: {
            const float moved = window.width * eased;
            old.cutouts = strip(window, moved, 0, window.width - moved);
            next.cutouts = strip(window, 0, window.width - moved, moved);
            break;
        }
    }
    return {std::move(next), std::move(old)};
}

}  // namespace engine
