#pragma once

#include "tools/sound/Score.h"

namespace sound {

// Both throw if the result is silent, or so loud that the game's mix could clip.

/// Exactly as long as the score: what rings on past its end is heard at its start.
Stereo mixMusic(const Score& score);

/// One channel, which ends where the sound has died away.
Samples mixEffect(const Score& score);

}  // namespace sound
