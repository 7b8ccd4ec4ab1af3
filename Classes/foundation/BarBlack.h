#pragma once

#include "Classes/foundation/BoardPiece.h"

namespace game {

/// A wall of the stage file or a random block; the rules make no difference between them.
class BarBlack : public BoardPiece {
public:
    int kind = 1;
};

}  // namespace game
