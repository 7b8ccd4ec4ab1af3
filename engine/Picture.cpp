/*
 * Builds frames from pixels in memory and cuts frames from existing ones. A cut frame shares the
 * picture, so no pixels are copied, and a null result means that there was nothing to show.
 */
#include "engine/Picture.h"

#include <algorithm>
#include <cmath>

namespace engine {

FrameRef makeFrame(std::string name, Image image) {
    if (image.pixels.empty()) return nullptr;
    const PixelRect bounds{0, 0, image.width, image.height};
    auto picture = std::make_shared<Picture>(Picture{"", std::move(image), bounds});
    return std::make_shared<SpriteFrame>(SpriteFrame{std::move(name), std::move(picture), bounds});
}

FrameRef cutFrame(const FrameRef& frame, PixelRect rect) {
    if (!frame || rect.x < 0 || rect.y < 0) return nullptr;
    // `rect` counts from the picture's corner, not from that of `frame`. In a picture 100 wide, x
    // 80 and width 50 leave 20; x 100 leaves 0 and gives null.
    rect.width = std::min(rect.width, frame->picture->bounds.width - rect.x);
    rect.height = std::min(rect.height, frame->picture->bounds.height - rect.y);
    if (rect.width <= 0 || rect.height <= 0) return nullptr;
    return std::make_shared<SpriteFrame>(SpriteFrame{frame->name, frame->picture, rect});
}

FrameRef makePanel(Size size, float cornerRadius, Color color) {
    Image image{static_cast<int>(size.width), static_cast<int>(size.height), {}};
    const std::uint32_t rgb = color.red << 16U | color.green << 8U | color.blue;
    const Vec2 straight = size.centre() - Vec2{cornerRadius, cornerRadius};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // How far the pixel's middle lies beyond the straight part tells how much is covered.
            const Vec2 offset = pointAt(x, y) + Vec2{0.5F, 0.5F} - size.centre();
            const float beyond = std::hypot(std::max(std::abs(offset.x) - straight.x, 0.F),
                                            std::max(std::abs(offset.y) - straight.y, 0.F));
            // Blends the rim over one pixel: at radius 10, a middle 9.5 out is fully covered, 10
            // half and 10.5 not at all.
            const float cover = beyond > 0 ? std::clamp(cornerRadius - beyond + 0.5F, 0.F, 1.F) : 1;
            const auto alpha = static_cast<std::uint32_t>(cover * static_cast<float>(color.alpha));
            image.pixels.push_back(alpha << 24U | rgb);
        }
    }
    return makeFrame("", std::move(image));
}

}  // namespace engine
