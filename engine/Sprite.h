#pragma once

#include <cstdint>

#include "engine/Node.h"

namespace engine {

/// Shows one frame, centred on its position.
class Sprite : public Node {
public:
    explicit Sprite(FrameRef frame = nullptr, Vec2 position = {}) {
        setAnchor(CENTRE_ANCHOR);
        setPosition(position);
        setFrame(std::move(frame));
    }

    /// Takes the frame's size too. A missing frame changes nothing.
    void setFrame(FrameRef frame) {
        if (!frame) return;
        setContentSize(frame->size());
        m_frame = std::move(frame);
    }

    /// Of this sprite alone, not of its children.
    void setOpacity(std::uint8_t opacity) { m_opacity = opacity; }

protected:
    void drawSelf(Canvas& canvas, const Transform& toScene) override {
        if (m_frame) canvas.quads.push_back({m_frame, toScene, m_opacity});
    }

private:
    FrameRef m_frame;
    std::uint8_t m_opacity = 255;
};

}  // namespace engine
