#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/Geometry.h"
#include "engine/Image.h"

namespace engine {

/// Something to draw from: an asset file, which stays on disk until a renderer needs it, or pixels
/// made while running.
struct Picture {
    /// Whatever a renderer makes of the picture. It lives here so that it goes when the picture
    /// does.
    struct Prepared {
        virtual ~Prepared() = default;
    };

    std::string file;  ///< Empty if the picture is `image`.
    Image image;
    PixelRect bounds;
    mutable std::unique_ptr<Prepared> prepared = nullptr;
};

/// A named part of a picture. One pixel of it is one design point.
struct SpriteFrame {
    std::string name;
    std::shared_ptr<const Picture> picture;
    PixelRect rect;

    Size size() const { return sizeOf(rect.width, rect.height); }
};

/// Null stands for a frame that could not be found; it draws nothing.
using FrameRef = std::shared_ptr<const SpriteFrame>;

/// A frame that shows the whole of `image`; null if that is empty.
FrameRef makeFrame(std::string name, Image image);

/// A frame that shows `rect` of the picture behind `frame`, as far as that reaches.
FrameRef cutFrame(const FrameRef& frame, PixelRect rect);

/// A rounded rectangle of one colour.
FrameRef makePanel(Size size, float cornerRadius, Color color);

}  // namespace engine
