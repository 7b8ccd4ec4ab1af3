/*
 * Sizes layers to the window and fills colour layers by stretching a single one-point panel, so
 * resizing needs no new picture.
 */
#include "engine/Layer.h"

#include "engine/Engine.h"

namespace engine {

bool Layer::init() {
    setContentSize(windowSize());
    return true;
}

ColorLayer::ColorLayer(Color color, Size size) : m_dot(makePanel({1, 1}, 0, color)) {
    setContentSize(size);
}

void ColorLayer::drawSelf(Canvas& canvas, const Transform& toScene) {
    const auto [width, height] = contentSize();
    // A default-made layer has no panel and draws nothing.
    if (m_dot && width > 0 && height > 0) {
        canvas.quads.push_back({m_dot, toScene * Transform::scaling(width, height)});
    }
}

}  // namespace engine
