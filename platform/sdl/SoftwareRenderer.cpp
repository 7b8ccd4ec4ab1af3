#include "platform/sdl/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/sdl/Pixels.h"

namespace platform {
namespace {

using engine::PixelRect;
using engine::Transform;

/// How many pixels of stamps that are not on show a picture may keep for later.
constexpr long SPARE_PIXELS = 500'000;

SDL_Rect toSdl(const PixelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

/// A print covers its bounds rounded out, so this much beside them is sure to stay untouched.
constexpr float PRINT_MARGIN = 2;

/// Past so many rectangles of damage, it is cheaper to draw one that holds them all than to go on
/// comparing each new one with the others.
constexpr std::size_t MOST_DAMAGE_RECTS = 24;

/// Gathers damage into a few rectangles that do not overlap, and leaves out what lies outside
/// `within`.
class Damage {
public:
    explicit Damage(SDL_Rect within) : m_within(within) {}

    void add(SDL_Rect rect) {
        if (SDL_IntersectRect(&rect, &m_within, &rect) == SDL_FALSE) return;
        const auto overlaps = [&rect](const SDL_Rect& other) {
            return SDL_HasIntersection(&rect, &other) == SDL_TRUE;
        };
        for (auto other = m_rects.begin();
             (other = std::ranges::find_if(m_rects, overlaps)) != m_rects.end();) {
            SDL_UnionRect(&rect, &*other, &rect);
            m_rects.erase(other);
        }
        if (m_rects.size() == MOST_DAMAGE_RECTS) {
            for (const SDL_Rect& other : m_rects) SDL_UnionRect(&rect, &other, &rect);
            m_rects.clear();
        }
        m_rects.push_back(rect);
    }

    std::vector<SDL_Rect> rects() && { return std::move(m_rects); }

private:
    SDL_Rect m_within;
    std::vector<SDL_Rect> m_rects;
};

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
        const engine::Rect bounds = map.bounds({{}, quad.frame->size()});
        if (missesViewport(bounds)) continue;
        auto stamp = stampOf(*quad.frame, map);
        const engine::Vec2 corner = bounds.origin;
        const PixelRect area{static_cast<int>(std::lround(corner.x)),
                             static_cast<int>(std::lround(corner.y)), stamp->width, stamp->height};
        prints.push_back({std::move(stamp), area, quad.opacity});
    }
    return prints;
}

// What lies wholly outside draws nothing, and the lists stay short on a board far larger than the
// screen.
bool SoftwareRenderer::missesViewport(const engine::Rect& bounds) const {
    return bounds.origin.x > static_cast<float>(viewport().w) + PRINT_MARGIN ||
           bounds.origin.y > static_cast<float>(viewport().h) + PRINT_MARGIN ||
           bounds.origin.x + bounds.size.width < -PRINT_MARGIN ||
           bounds.origin.y + bounds.size.height < -PRINT_MARGIN;
}

std::size_t SoftwareRenderer::PrintHash::operator()(const Print& print) const {
    std::size_t hash = std::hash<const Stamp*>{}(print.stamp.get());
    for (const int value :
         {print.area.x, print.area.y, print.area.width, print.area.height, int{print.opacity}}) {
        hash = hash * 31 + std::hash<int>{}(value);
    }
    return hash;
}

// The prints that both lists have, in the same order, look as they did. Any others are damage.
// Each print of the old list is looked for among the new ones that follow the last one found:
// as a rule it is the very next one, and only when it is not are the new ones indexed.
std::vector<SDL_Rect> SoftwareRenderer::damageBetween(const Prints& before, const Prints& after,
                                                      SDL_Rect within) {
    std::unordered_map<Print, std::vector<std::size_t>, PrintHash> places;
    std::size_t next = 0;
    const auto placeOf = [&](const Print& old) -> std::optional<std::size_t> {
        if (next < after.size() && after[next] == old) return next;
        if (places.empty()) {
            for (std::size_t place = 0; place < after.size(); ++place) {
                places[after[place]].push_back(place);
            }
        }
        const auto found = places.find(old);
        if (found == places.end()) return std::nullopt;
        const auto place = std::ranges::lower_bound(found->second, next);
        if (place == found->second.end()) return std::nullopt;
        return *place;
    };

    Damage damage(within);
    for (const Print& old : before) {
        const std::optional<std::size_t> kept = placeOf(old);
        if (!kept) {
            damage.add(toSdl(old.area));
            continue;
        }
        for (; next != *kept; ++next) damage.add(toSdl(after[next].area));
        ++next;
    }
    for (; next != after.size(); ++next) damage.add(toSdl(after[next].area));
    return std::move(damage).rects();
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

    for (const SDL_Rect& rect :
         printed ? damageBetween(*printed, prints, everything) : std::vector{everything}) {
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
