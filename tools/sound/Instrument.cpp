/*
 * Reads instruments from text and synthesises their notes by adding sine waves. readOrchestra
 * fills each Instrument through applySetting, whose ranges keep the times that tone divides by
 * above zero. play calls tone once for a plain note and three times with chorus. tone sums the
 * partials over one shared phase track from phasesOf and shapes the sum with attack and release
 * last.
 */
#include "tools/sound/Instrument.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <string_view>

namespace sound {
namespace {

constexpr double TURN = 2 * std::numbers::pi;
constexpr int A4_PITCH = 69;
constexpr double A4_HERTZ = 440;
constexpr double CENTS_PER_SEMITONE = 100;
constexpr double SEMITONES_PER_OCTAVE = 12;
constexpr double HIGHEST_HERTZ = 15000;
constexpr double INAUDIBLE_GAIN = 1e-5;
constexpr double VIBRATO_HERTZ = 4.8;
constexpr double VIBRATO_ONSET_SECONDS = 0.6;
constexpr double SCOOP_SECONDS = 0.015;
constexpr float CHORUS_GAIN = 0.4F;

constexpr Range RATIOS{0.25, 32};
constexpr Range LEVELS{-80, 0};
constexpr Range RING_TIMES{0.001, 1000};

using Field = double Instrument::*;

// Ties a word of the instrument list to the field it sets and the values it may have, so a new
// setting needs only a field and a row in SETTINGS.
struct Setting {
    std::string_view keyword;
    Field value;
    Range range;
};

constexpr std::array SETTINGS{
    Setting{"attack", &Instrument::attack, {0.0005, 10}},
    Setting{"release", &Instrument::release, {0.005, 10}},
    Setting{"vibrato", &Instrument::vibratoCents, {0, 100}},
    Setting{"chorus", &Instrument::chorusCents, {0, 100}},
    Setting{"scoop", &Instrument::scoopSemitones, {-24, 24}},
};

// Twelve semitones double the frequency: 69 gives 440 Hz and 81 gives 880. Bends and chorus rely
// on fractions of a semitone.
double toHertz(double pitch) {
    return A4_HERTZ * std::exp2((pitch - A4_PITCH) / SEMITONES_PER_OCTAVE);
}

/// Rises from 0 to 1 without a corner, which would be heard as a tick.
double ease(double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

/// How many semitones a note is off its pitch at the given time.
double bendAt(const Instrument& instrument, double time) {
    const double vibrato = instrument.vibratoCents / CENTS_PER_SEMITONE *
                           ease(time / VIBRATO_ONSET_SECONDS) *
                           std::sin(TURN * VIBRATO_HERTZ * time);
    // The scoop starts the note this far below its pitch and shrinks the gap by a factor of e
    // every 15 ms: 2 semitones at the start are 0.74 after 0.015 s. A negative scoop comes down
    // from above.
    return vibrato - instrument.scoopSemitones * std::exp(-time / SCOOP_SECONDS);
}

/// The fundamental's phase at every sample.
std::vector<double> phasesOf(const Instrument& instrument, double pitch, std::size_t length) {
    std::vector<double> phases(length);
    for (std::size_t i = 1; i < length; ++i) {
        const double bend = bendAt(instrument, static_cast<double>(i) / SAMPLE_RATE);
        // Adding up small steps keeps the pitch right while it bends. The current frequency times
        // the elapsed time would exaggerate a bend more the longer the note lasts.
        phases[i] = phases[i - 1] + TURN * toHertz(pitch + bend) / SAMPLE_RATE;
    }
    return phases;
}

Samples tone(const Instrument& instrument, double pitch, double seconds) {
    Samples samples(toSamples(seconds + instrument.release));
    const std::vector<double> phases = phasesOf(instrument, pitch, samples.size());
    for (const Instrument::Partial& partial : instrument.partials) {
        // Judged by the unbent pitch. Past half the sample rate, 22050 Hz, a sine would fold back
        // to a wrong tone. At 880 Hz a ratio of 17 is 14960 Hz and sounds, while 18 is left out.
        if (toHertz(pitch) * partial.ratio > HIGHEST_HERTZ) continue;
        const double decay = decayPerSample(partial.ring);
        double gain = partial.gain;
        // A partial ends early once its gain is down to -100 dB: from gain 1 with a ring of 1 s,
        // after about 1.67 s.
        for (std::size_t i = 0; i < samples.size() && gain > INAUDIBLE_GAIN; ++i, gain *= decay) {
            samples[i] += static_cast<float>(gain * std::sin(phases[i] * partial.ratio));
        }
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double time = static_cast<double>(i) / SAMPLE_RATE;
        // Stays 1 until the note's length is over, as ease clamps, and nears 0 at the end of the
        // release. Squared below, it is a quarter halfway through.
        const double fade = ease(1 - (time - seconds) / instrument.release);
        samples[i] *= static_cast<float>(ease(time / instrument.attack) * fade * fade);
    }
    return samples;
}

void applySetting(Instrument& instrument, const SourceLine& line) {
    if (line.keyword() == "partial") {
        line.expectValues(3);
        // Partials add up, while any other setting given twice keeps its last value.
        instrument.partials.push_back(
            {line.number(1, RATIOS), toGain(line.number(2, LEVELS)), line.number(3, RING_TIMES)});
        return;
    }
    const auto* setting = std::ranges::find(SETTINGS, line.keyword(), &Setting::keyword);
    if (setting == SETTINGS.end()) line.fail("unknown word '" + line.keyword() + "'");
    instrument.*setting->value = line.onlyNumber(setting->range);
}

}  // namespace

Stereo Instrument::play(int pitch, double seconds) const {
    Stereo note(0);
    note.left = note.right = tone(*this, pitch, seconds);
    if (chorusCents == 0) return note;

    const double detune = chorusCents / CENTS_PER_SEMITONE;
    // The length of a tone does not depend on its pitch, so all three match sample for sample.
    const Samples flat = tone(*this, pitch - detune, seconds);
    const Samples sharp = tone(*this, pitch + detune, seconds);
    for (std::size_t i = 0; i < note.size(); ++i) {
        // Opposite signs, so that one side swells while the other ebbs and the sum stays steady.
        note.left[i] += CHORUS_GAIN * flat[i];
        note.right[i] -= CHORUS_GAIN * sharp[i];
    }
    return note;
}

Orchestra readOrchestra(const std::vector<SourceLine>& lines) {
    Orchestra orchestra;
    for (auto line = lines.begin(); line != lines.end();) {
        const SourceLine& heading = *line++;
        // Settings belong to the heading above them, so one that stands before the first
        // instrument is refused here.
        if (heading.keyword() != "instrument") heading.fail("expected 'instrument'");
        heading.expectValues(1);
        Instrument instrument;
        while (line != lines.end() && line->keyword() != "instrument")
            applySetting(instrument, *line++);
        if (instrument.partials.empty()) heading.fail("the instrument has no partial");
        if (!orchestra.emplace(heading.word(1), instrument).second)
            heading.fail("the name is taken");
    }
    return orchestra;
}

}  // namespace sound
