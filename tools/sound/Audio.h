#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace sound {

constexpr int SAMPLE_RATE = 44100;

/// One channel; full scale is -1 to 1.
using Samples = std::vector<float>;

/// Two channels of the same length.
struct Stereo {
    Samples left;
    Samples right;

    explicit Stereo(std::size_t length) : left(length), right(length) {}
    [[nodiscard]] std::size_t size() const { return left.size(); }
};

inline std::size_t toSamples(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * SAMPLE_RATE));
}

inline double toGain(double decibels) { return std::pow(10.0, decibels / 20.0); }
inline double toDecibels(double gain) { return 20.0 * std::log10(gain); }

/// What a sound is multiplied by at each sample to lose 60 dB in the given time.
inline double decayPerSample(double seconds) { return toGain(-60.0 / (seconds * SAMPLE_RATE)); }

}  // namespace sound
