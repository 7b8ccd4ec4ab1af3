#pragma once

#include <vector>

#include "engine/Drawing.h"

namespace engine {

/// How one scene gives way to the next. The default is a cut.
struct Transition {
    enum class Kind {
        Cut,
        TileFade,      ///< The old scene dissolves in tiles, from the top-right corner.
        TileFadeDown,  ///< The same, from the top down.
        ShrinkGrow,    ///< The old scene shrinks away while the new one grows in.
        Slide,         ///< The new scene pushes in from the right.
    };

    Kind kind = Kind::Cut;
    float duration = 0;

    /// The two scenes as they look at a progress from 0 to 1, back to front.
    std::vector<CutScene> compose(DrawList outgoing, DrawList incoming, Size window,
                                  float progress) const;
};

}  // namespace engine
