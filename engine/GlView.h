#pragma once

#include <algorithm>
#include <string>

#include "engine/Geometry.h"

namespace engine {

/// The bits per pixel to ask of a rendering surface.
struct GlAttributes {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
    int depth = 0;
    int stencil = 0;
};

/// The surface that the scenes are shown on. The design area is scaled uniformly, so that all of it
/// shows, and centred in the frame.
struct GlView {
    std::string name;
    Size frameSize = {};   ///< In pixels.
    Size designSize = {};  ///< In design points.

    /// From design points to pixels, counted from the frame's top-left corner.
    Transform toPixels() const {
        const float scale =
            std::min(frameSize.width / designSize.width, frameSize.height / designSize.height);
        return Transform::translation(frameSize.centre()) * Transform::scaling(scale, -scale) *
               Transform::translation(designSize.centre() * -1);
    }
};

}  // namespace engine
