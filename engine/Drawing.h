#pragma once

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Picture.h"

namespace engine {

/// One frame at one place.
struct Quad {
    FrameRef frame;       ///< Never null.
    Transform transform;  ///< From the frame's lower-left corner to design points.
    std::uint8_t opacity = 255;

    bool operator==(const Quad&) const = default;
    Rect bounds() const { return transform.bounds({{}, frame->size()}); }
};

/// Back to front. Neighbours from one picture are one draw call.
using DrawList = std::vector<Quad>;

/// What the nodes of a tree draw into.
struct Canvas {
    DrawList quads;
    DrawList topmost;  ///< Ends up over `quads`, whatever the z orders.
};

/// A part of a scene's picture and where it goes, both in design points.
struct Cutout {
    Rect from;
    Rect to;

    bool operator==(const Cutout&) const = default;
};

/// A scene in a transition: drawn aside, then shown in parts.
struct CutScene {
    DrawList quads;
    std::vector<Cutout> cutouts;
    bool incoming = false;

    bool operator==(const CutScene&) const = default;
};

/// All that the screen shows at one moment. Equal drawings look the same, which is how a renderer
/// knows that it has nothing to do.
struct Drawing {
    std::vector<CutScene> cutScenes;  ///< Back to front; empty outside a transition.
    DrawList quads;                   ///< Over those.

    bool operator==(const Drawing&) const = default;
};

}  // namespace engine
