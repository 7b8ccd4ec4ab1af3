#pragma once

#include <cstdint>

#include "Classes/foundation/BoardPiece.h"

namespace game {

enum UnitKind : std::int32_t { UNIT_HEAD = 1, UNIT_BODY = 2 };

/// One segment of the snake. No rule of the game looks at its energy.
class Unit : public BoardPiece {
public:
    void setEnergy(float value) { maxEnergy = energy = value; }
    int getEnergy() const { return static_cast<int>(energy); }
    /// Stops at 0, and returns what is left.
    float subEnergy(float damage);

    UnitKind kind = UNIT_HEAD;
    float maxEnergy = 100;
    float energy = 0;
    bool initFlag = true;
};

}  // namespace game
