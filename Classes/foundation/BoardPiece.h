#pragma once

#include <memory>
#include <utility>

#include "engine/Sprite.h"

namespace game {

/// Something that lies on the board. Its sprite is its place: a piece keeps no position of its own.
class BoardPiece {
public:
    BoardPiece() = default;
    BoardPiece(const BoardPiece&) = delete;
    BoardPiece& operator=(const BoardPiece&) = delete;
    virtual ~BoardPiece() { release(); }

    /// Takes the sprite off the board, if it is still there.
    void release() {
        if (sprite) std::exchange(sprite, nullptr)->removeFromParent();
    }

    std::shared_ptr<engine::Sprite> sprite;
};

}  // namespace game
