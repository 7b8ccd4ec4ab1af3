#pragma once

#include <vector>

#include "tools/sound/Instrument.h"

namespace sound {

/// A piece as it is performed: its sections laid end to end, with times in seconds.
struct Score {
    struct Note {
        int pitch;
        double start;
        double seconds;
        double gain;
    };

    struct Part {
        Instrument instrument;
        double gain;
        double pan;     ///< -1 is left, 1 is right
        double reverb;  ///< how much of the part is sent into the room
        std::vector<Note> notes;
    };

    std::vector<Part> parts;
    double seconds = 0;
    /// The time that the reverberation takes to lose 60 dB.
    double roomSeconds = 1;
};

}  // namespace sound
