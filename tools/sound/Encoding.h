#pragma once

#include <vector>

#include "tools/sound/Audio.h"

namespace sound {

using Bytes = std::vector<unsigned char>;

/// A 16-bit mono wav file.
Bytes encodeWav(const Samples& samples);

/// An mp3 file that decodes to exactly as many samples, so that it loops without a gap.
Bytes encodeMp3(const Stereo& music);

}  // namespace sound
