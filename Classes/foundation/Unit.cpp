/*
 * Takes damage from a segment's energy and clamps at 0: 30 less 50 leaves 0.
 */
#include "Classes/foundation/Unit.h"

#include <algorithm>
#include <cstdio>

namespace game {

float Unit::subEnergy(float damage) {
    std::printf("curEnergy = %f, damage = %f\n", energy, damage);
    energy = std::max(energy - damage, 0.F);
    return energy;
}

}  // namespace game
