// A feedback delay network. The sound is smeared by a few all-pass filters and then circles through
// eight delay lines of unrelated lengths. On each round every line spills into all the others
// through a matrix that neither adds nor loses energy, so the echoes thicken into a wash whose
// decay is set by the lines' own losses alone. Half of the lines are heard on each side.

#include "tools/sound/Reverb.h"

#include <array>
#include <numeric>

namespace sound {
namespace {

// Primes, in samples, so that echoes seldom coincide.
constexpr std::array<std::size_t, 4> DIFFUSER_LENGTHS{149, 263, 419, 613};
constexpr std::array<std::size_t, 8> LINE_LENGTHS{1327, 1637, 1949, 2311, 2707, 3121, 3581, 4099};
constexpr std::size_t LINE_COUNT = LINE_LENGTHS.size();
constexpr double DIFFUSION = 0.65;
/// How much treble survives a round, from 0 to 1.
constexpr double BRIGHTNESS = 0.55;
constexpr double OUTPUT_GAIN = 0.35;

class Delay {
public:
    explicit Delay(std::size_t length) : m_samples(length) {}

    [[nodiscard]] double oldest() const { return m_samples[m_position]; }

    void push(double sample) {
        m_samples[m_position] = sample;
        if (++m_position == m_samples.size()) m_position = 0;
    }

private:
    std::vector<double> m_samples;
    std::size_t m_position = 0;
};

double diffuse(std::vector<Delay>& diffusers, double sample) {
    for (Delay& diffuser : diffusers) {
        const double delayed = diffuser.oldest();
        const double fed = sample + DIFFUSION * delayed;
        diffuser.push(fed);
        sample = delayed - DIFFUSION * fed;
    }
    return sample;
}

}  // namespace

void addReverb(Stereo& mix, const Samples& sent, double seconds) {
    std::vector<Delay> diffusers(DIFFUSER_LENGTHS.begin(), DIFFUSER_LENGTHS.end());
    std::vector<Delay> lines(LINE_LENGTHS.begin(), LINE_LENGTHS.end());
    std::array<double, LINE_COUNT> gains{};
    for (std::size_t line = 0; line < LINE_COUNT; ++line) {
        gains[line] = std::pow(decayPerSample(seconds), LINE_LENGTHS[line]);
    }

    std::array<double, LINE_COUNT> echoes{};
    for (std::size_t i = 0; i < mix.size(); ++i) {
        for (std::size_t line = 0; line < LINE_COUNT; ++line) {
            echoes[line] += BRIGHTNESS * (gains[line] * lines[line].oldest() - echoes[line]);
        }
        const double input = diffuse(diffusers, sent[i]);
        const double spill = std::accumulate(echoes.begin(), echoes.end(), 0.0) * 2 / LINE_COUNT;
        for (std::size_t line = 0; line < LINE_COUNT; ++line) {
            lines[line].push(input + echoes[line] - spill);
            Samples& side = line % 2 == 0 ? mix.left : mix.right;
            side[i] += static_cast<float>(OUTPUT_GAIN * echoes[line]);
        }
    }
}

}  // namespace sound
