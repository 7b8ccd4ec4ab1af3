#include "platform/sdl/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/Pixels.h"

namespace platform {
namespace {

using engine::PixelRect;
using engine::Transform;

/// How many pixels of stamps that are not on show a picture may keep for later.
constexpr long SPARE_PIXELS = 500'000;

SDL_Rect toSdl(const PixelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

void addDamage(std::vector<SDL_Rect>& damage, SDL_Rect rect) {
    const auto overlaps = [&rect](const SDL_Rect& other) {
        return SDL_HasIntersection(&rect, &other) == SDL_TRUE;
    };
    for (auto other = damage.begin();
         (other = std::ranges::find_if(damage, overlaps)) != damage.end();) {
        SDL_UnionRect(&rect, &*other, &rect);
        damage.erase(other);
    }
    damage.push_back(rect);
}

}  // namespace

/// Only the patches that show are kept: the frames of a large animation are mostly empty.
struct SoftwareRenderer::Stamp {
    PixelRect source;
    Transform map;  ///< Without its origin.
    int width = 0;
    int height = 0;
    std::vector<std::pair<Patch, Texture>> patches = {};
};

struct SoftwareRenderer::Stamps : engine::Picture::Prepared {
    Surface decoded;  ///< Kept for a sheet only, whose other frames will be asked for too.
    bool broken = false;
    std::vector<std::shared_ptr<const Stamp>> made;  ///< The oldest first.

    void dropOldSpares() {
        long pixels = 0;
        for (auto stamp = made.end(); stamp != made.begin();) {
            if ((--stamp)->use_count() > 1) continue;
            pixels += long{(*stamp)->width} * (*stamp)->height;
            if (pixels > SPARE_PIXELS) stamp = made.erase(stamp);
        }
    }
};

std::shared_ptr<const SoftwareRenderer::Stamp> SoftwareRenderer::stampOf(
    const engine::SpriteFrame& frame, Transform map) {
    if (!frame.picture->prepared) frame.picture->prepared = std::make_unique<Stamps>();
    auto& stamps = static_cast<Stamps&>(*frame.picture->prepared);

    map.origin = {};
    for (const auto& stamp : stamps.made) {
        if (stamp->source == frame.rect && stamp->map == map) return stamp;
    }
    stamps.dropOldSpares();
    return stamps.made.emplace_back(makeStamp(frame, map, stamps));
}

std::shared_ptr<const SoftwareRenderer::Stamp> SoftwareRenderer::makeStamp(
    const engine::SpriteFrame& frame, const Transform& map, Stamps& stamps) {
    auto stamp = std::make_shared<Stamp>(Stamp{frame.rect, map});
    if (!stamps.decoded && !stamps.broken) stamps.decoded = decoder().take(frame.picture);
    stamps.broken = !stamps.decoded;
    if (stamps.broken) return stamp;

    Surface pixels = partOf(*stamps.decoded, frame.rect);
    if (pixels && map != Transform{}) pixels = resampled(*pixels, map);
    if (!pixels) return stamp;
    stamp->width = pixels->w;
    stamp->height = pixels->h;
    for (const Patch& patch : visiblePatches(*pixels)) {
        const auto& [x, y, width, height] = patch.area;
        Texture texture(
            SDL_CreateTexture(sdl(), PIXEL_FORMAT, SDL_TEXTUREACCESS_STATIC, width, height));
        SDL_UpdateTexture(texture.get(), nullptr, rowOf(*pixels, y) + x, pixels->pitch);
        stamp->patches.emplace_back(patch, std::move(texture));
    }
    if (frame.rect == frame.picture->bounds) stamps.decoded = nullptr;
    return stamp;
}

SoftwareRenderer::Prints SoftwareRenderer::printsOf(const engine::DrawList& quads) {
    Prints prints;
    prints.reserve(quads.size());
    for (const engine::Quad& quad : quads) {
        const Transform map = toViewport(quad);
        auto stamp = stampOf(*quad.frame, map);
        const engine::Vec2 corner = map.bounds({{}, quad.frame->size()}).origin;
        const PixelRect area{static_cast<int>(std::lround(corner.x)),
                             static_cast<int>(std::lround(corner.y)), stamp->width, stamp->height};
        prints.push_back({std::move(stamp), area, quad.opacity});
    }
    return prints;
}

// The prints that both lists have, in the same order, look as they did. Any others are damage.
std::vector<SDL_Rect> SoftwareRenderer::damageBetween(const Prints& before, const Prints& after) {
    std::vector<SDL_Rect> damage;
    auto next = after.begin();
    for (const Print& old : before) {
        const auto kept = std::find(next, after.end(), old);
        if (kept == after.end()) {
            addDamage(damage, toSdl(old.area));
            continue;
        }
        for (; next != kept; ++next) addDamage(damage, toSdl(next->area));
        ++next;
    }
    for (; next != after.end(); ++next) addDamage(damage, toSdl(next->area));
    return damage;
}

void SoftwareRenderer::draw(const Prints& prints, const SDL_Rect& within) {
    for (const auto& [stamp, area, opacity] : prints) {
        for (const auto& [patch, texture] : stamp->patches) {
            const SDL_Rect whole{area.x + patch.area.x, area.y + patch.area.y, patch.area.width,
                                 patch.area.height};
            SDL_Rect to;
            if (SDL_IntersectRect(&whole, &within, &to) == SDL_FALSE) continue;
            const SDL_Rect from{to.x - whole.x, to.y - whole.y, to.w, to.h};
            const bool covers = patch.opaque && opacity == SDL_ALPHA_OPAQUE;
            SDL_SetTextureBlendMode(texture.get(),
                                    covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(texture.get(), opacity);
            SDL_RenderCopy(sdl(), texture.get(), &from, &to);
        }
    }
}

void SoftwareRenderer::repaint(std::size_t target, const engine::DrawList& quads) {
    const SDL_Rect everything{0, 0, viewport().w, viewport().h};
    Prints prints = printsOf(quads);
    std::optional<Prints>& printed = m_printed.at(target);

    for (SDL_Rect rect : printed ? damageBetween(*printed, prints) : std::vector{everything}) {
        if (SDL_IntersectRect(&rect, &everything, &rect) == SDL_FALSE) continue;
        SDL_RenderFillRect(sdl(), &rect);
        draw(prints, rect);
        if (target == WINDOW && m_windowDamage) {
            m_windowDamage->push_back(
                {rect.x + viewport().x, rect.y + viewport().y, rect.w, rect.h});
        }
    }
    printed = std::move(prints);
}

void SoftwareRenderer::paintOver(const engine::DrawList& quads) {
    draw(printsOf(quads), {0, 0, viewport().w, viewport().h});
}

void SoftwareRenderer::forget(std::size_t target) {
    m_printed.at(target) = std::nullopt;
    if (target == WINDOW) m_windowDamage = std::nullopt;
}

void SoftwareRenderer::showInWindow() {
    SDL_RenderFlush(sdl());
    SDL_Window* window = SDL_RenderGetWindow(sdl());
    if (m_windowDamage) {
        SDL_UpdateWindowSurfaceRects(window, m_windowDamage->data(),
                                     static_cast<int>(m_windowDamage->size()));
    } else {
        SDL_UpdateWindowSurface(window);
    }
    m_windowDamage.emplace();
}

}  // namespace platform
