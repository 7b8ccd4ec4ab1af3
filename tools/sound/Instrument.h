#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/sound/Audio.h"
#include "tools/sound/SourceLine.h"

namespace sound {

/// A timbre, made of sine waves that each die away at their own pace. Times are in seconds.
struct Instrument {
    struct Partial {
        double ratio;  ///< to the note's frequency
        double gain;
        double ring;  ///< the time it takes to lose 60 dB
    };

    std::vector<Partial> partials;
    double attack = 0.002;
    double release = 0.1;
    double vibratoCents = 0;
    double chorusCents = 0;
    double scoopSemitones = 0;

    /// One note, with its release. The pitch counts semitones; 69 is A4.
    [[nodiscard]] Stereo play(int pitch, double seconds) const;
};

/// The instruments by name.
using Orchestra = std::map<std::string, Instrument>;

Orchestra readOrchestra(const std::vector<SourceLine>& lines);

}  // namespace sound
