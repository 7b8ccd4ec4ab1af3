/*
 * Turns a score into finished samples, and throws if they come out silent or too loud. perform
 * renders the parts into a mix and, beside it, the sound sent to the room, then adds the reverb.
 * mixMusic folds the tail back onto the start, while mixEffect merges the channels, trims the end
 * and fades it. Both check the peak only after their summing, which can change it.
 */
#include "tools/sound/Mixdown.h"

#include <algorithm>
#include <iomanip>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "tools/sound/Reverb.h"

namespace sound {
namespace {

// The game plays the music at half volume. These peaks let two effects sound on top of it, and
// leave a little over for what the mp3's coding adds.
constexpr double MUSIC_VOLUME = 0.5;
constexpr double MUSIC_CEILING = 0.56;
constexpr double EFFECT_CEILING = 0.35;
// 0.5 * 0.56 + 2 * 0.35 makes 0.98 of full scale.
static_assert(MUSIC_VOLUME * MUSIC_CEILING + 2 * EFFECT_CEILING < 1);

constexpr double SILENT_PEAK = 0.01;
constexpr float DIED_AWAY = 0.0005F;
constexpr double FADE_SECONDS = 0.005;

void addPart(const Score::Part& part, Stereo& mix, Samples& sent) {
    // The squares of both gains sum to 2, so a part keeps its power wherever it is panned: 1 and 1
    // in the middle, 0 and 1.41 at the far right.
    const double leftGain = std::sqrt(1 - part.pan);
    const double rightGain = std::sqrt(1 + part.pan);
    // A part comes back to the same few notes, so each is synthesised only once.
    std::map<std::pair<int, double>, Stereo> played;
    for (const Score::Note& note : part.notes) {
        const std::pair key{note.pitch, note.seconds};
        if (!played.contains(key))
            played.emplace(key, part.instrument.play(note.pitch, note.seconds));
        const Stereo& tone = played.at(key);
        // Applied here and not in the stored tone, so that notes which differ only in accent can
        // share one.
        const double gain = part.gain * note.gain;
        const std::size_t start = toSamples(note.start);
        // The start and the tone's length are rounded separately, so together they can pass the
        // end of the mix by a sample.
        for (std::size_t i = 0; i < tone.size() && start + i < mix.size(); ++i) {
            mix.left[start + i] += static_cast<float>(gain * leftGain * tone.left[i]);
            mix.right[start + i] += static_cast<float>(gain * rightGain * tone.right[i]);
            sent[start + i] +=
                static_cast<float>(gain * part.reverb * std::midpoint(tone.left[i], tone.right[i]));
        }
    }
}

/// The score played once, until its last release and the room are over.
Stereo perform(const Score& score) {
    double release = 0;
    for (const Score::Part& part : score.parts)
        release = std::max(release, part.instrument.release);
    Stereo mix(toSamples(score.seconds + release + score.roomSeconds));
    Samples sent(mix.size());
    for (const Score::Part& part : score.parts) addPart(part, mix, sent);
    addReverb(mix, sent, score.roomSeconds);
    return mix;
}

void checkPeak(std::initializer_list<const Samples*> channels, double ceiling) {
    float peak = 0;
    for (const Samples* channel : channels) {
        for (const float sample : *channel) peak = std::max(peak, std::abs(sample));
    }
    if (peak < SILENT_PEAK) throw std::runtime_error("the sound is silent");
    if (peak > ceiling) {
        std::ostringstream problem;
        problem << "the sound could clip in the game: it is " << std::setprecision(2)
                << toDecibels(peak / ceiling) << " dB too loud";
        throw std::runtime_error(problem.str());
    }
}

}  // namespace

Stereo mixMusic(const Score& score) {
    const Stereo once = perform(score);
    Stereo loop(toSamples(score.seconds));
    // In a loop of 44100 samples, sample 44150 lands on 50, and a tail longer than the loop goes
    // round again. An empty loop must not reach the modulo; it is then refused as silent.
    for (std::size_t i = 0; i < once.size() && loop.size() > 0; ++i) {
        loop.left[i % loop.size()] += once.left[i];
        loop.right[i % loop.size()] += once.right[i];
    }
    checkPeak({&loop.left, &loop.right}, MUSIC_CEILING);
    return loop;
}

Samples mixEffect(const Score& score) {
    const Stereo once = perform(score);
    Samples effect(once.size());
    for (std::size_t i = 0; i < once.size(); ++i)
        effect[i] = std::midpoint(once.left[i], once.right[i]);
    // Must come before the trimming: it makes sure that some sample reaches 0.01, so the loop
    // below stops before the effect is empty.
    checkPeak({&effect}, EFFECT_CEILING);

    while (std::abs(effect.back()) < DIED_AWAY) effect.pop_back();
    const std::size_t fade = std::min(toSamples(FADE_SECONDS), effect.size());
    for (std::size_t i = 0; i < fade; ++i) {
        // Counts back from the last sample, which becomes 0.
        effect[effect.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    return effect;
}

}  // namespace sound
