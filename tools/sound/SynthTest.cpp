/*
 * Checks the way from score text to samples and mp3 with short scores for a plain sine. scoreOf
 * puts the same three lines before each text: a bar of 1 s, four equal steps, and a part at -12
 * dB, a gain of about 0.25. The tests look at the notes read, at the complaints, and at the seam
 * of the loop.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tools/sound/Encoding.h"
#include "tools/sound/Mixdown.h"
#include "tools/sound/ScoreReader.h"

namespace sound {
namespace {

std::vector<SourceLine> linesOf(const std::string& text) {
    std::istringstream stream(text);
    return SourceLine::readAll(stream, "tune");
}

/// The text starts at line 4.
Score scoreOf(const std::string& text) {
    return ScoreReader::read(linesOf("bar 1\nsteps 0 0 0 0\npart a sine -12 0 -80\n" + text),
                             readOrchestra(linesOf("instrument sine\npartial 1 0 1000")));
}

TEST(Synth, PlacesNotesChordsAndHolds) {
    const Score score =
        scoreOf("section\na | . A4 | # C4\nsection\na | . . . Bb3+F#4 |\na | - . |");
    std::vector<std::tuple<int, double, double>> notes;
    for (const Score::Note& note : score.parts.at(0).notes)
        notes.emplace_back(note.pitch, note.start, note.seconds);
    // The second section starts at 1 s, so its fourth cell is at 1.75. The chord lasts 0.25 s
    // there, and the hold in the part's next line adds half a bar.
    EXPECT_EQ(notes, (decltype(notes){{69, 0.5, 0.5}, {58, 1.75, 0.75}, {66, 1.75, 0.75}}));
    EXPECT_EQ(score.seconds, 3);
}

TEST(Synth, RefusesWhatWouldSoundWrong) {
    // Only the beginning of a complaint is compared. The last two scores are read without one and
    // refused by the mix: three notes of 0.25 can peak near 0.75, against a ceiling of 0.35.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"section\na | H4 |", "tune:5: 'H4' is not a note"},
        {"section\na | C4 D4 E4 |", "tune:5: 3 cells"},
        {"section\na | C4", "tune:5: bars stand between"},
        {"section\na | . - |", "tune:5: '-' has no note"},
        {"part b sine -9 0 -9\nsection\na | C4 | . |\nb | C4 |", "tune:5: 'b' has 1 of"},
        {"part b kazoo -9 0 -9", "tune:4: unknown instrument"},
        {"room nan", "tune:4: 'nan' is not a number"},
        {"section\na | . |", "the sound is silent"},
        {"section\na | C4+E4+G4 |", "the sound could clip"},
    };
    for (const auto& [text, complaint] : cases) {
        try {
            mixEffect(scoreOf(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, complaint.size()), complaint);
        }
    }
}

TEST(Synth, MusicRingsOnAcrossItsLoop) {
    const Stereo once = mixMusic(scoreOf("section\na | . A4 |"));
    const Stereo twice = mixMusic(scoreOf("section\na | . A4 | . A4 |"));
    ASSERT_EQ(once.size(), SAMPLE_RATE);
    for (std::size_t i = 0; i < once.size(); ++i) {
        // The second bar of two hears the first ring on, just as a loop of one bar hears its own
        // tail.
        ASSERT_NEAR(once.left[i], twice.left[once.size() + i], 1e-4) << "sample " << i;
    }
    const Bytes mp3 = encodeMp3(once);
    // If the word is not found, the result is npos, which is far above 64 and fails as well.
    EXPECT_LT(std::string(mp3.begin(), mp3.end()).find("Xing"), 64U) << "no tag in the first frame";
}

}  // namespace
}  // namespace sound
