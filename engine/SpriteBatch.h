#pragma once

#include <cstddef>
#include <string>

#include "engine/Node.h"

namespace engine {

/// A node whose whole subtree shows frames of one sheet, and is therefore one draw call. The sheet
/// stays in memory for as long as the batch lives.
class SpriteBatch : public Node {
public:
    /// `capacity` is the number of sprites to expect; there can be more.
    SpriteBatch(const std::string& sheetFile, std::size_t capacity);

    void draw(Canvas& canvas, const Transform& parentToScene) override;

private:
    FrameRef m_sheet;
    std::size_t m_capacity;
    bool m_strayReported = false;
};

}  // namespace engine
