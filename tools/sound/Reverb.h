#pragma once

#include "tools/sound/Audio.h"

namespace sound {

/// Adds to the mix what a room answers to the sound sent into it, which is as long as the mix.
/// The answer loses 60 dB in the given time.
void addReverb(Stereo& mix, const Samples& sent, double seconds);

}  // namespace sound
