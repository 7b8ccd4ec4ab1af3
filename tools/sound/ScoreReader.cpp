/*
 * Parses a score into notes with absolute times. read takes the lines before the first section as
 * settings and parts, then hands each section to readSection, which passes its lines down through
 * readBars to readBar. m_score.seconds is the start of the current section and moves on only once
 * all lines of that section are read, so that its parts play together. Parts must be declared
 * before the first section, and the first mistake throws.
 */
#include "tools/sound/ScoreReader.h"

#include <algorithm>
#include <string_view>

namespace sound {
namespace {

constexpr Range BAR_TIMES{0.01, 20};
constexpr Range ROOM_TIMES{0.1, 10};
constexpr Range LEVELS{-80, 0};
constexpr Range PANS{-1, 1};

int readPitch(const SourceLine& line, const std::string& name) {
    // A letter's place is its distance from C in semitones. A stands at 9, so A4 is (4 + 1) * 12 +
    // 9 = 69.
    constexpr std::string_view SEMITONES = "C.D.EF.G.A.B";
    const bool altered = name.size() == 3 && (name[1] == '#' || name[1] == 'b');
    // The length is tested first, so an empty name is turned down before front() is called.
    const bool isNote = (name.size() == 2 || altered) && name.front() >= 'A' &&
                        name.front() <= 'G' && name.back() >= '0' && name.back() <= '8';
    if (!isNote) line.fail("'" + name + "' is not a note");
    const int octave = name.back() - '0';
    const auto natural =
        static_cast<int>((octave + 1) * SEMITONES.size() + SEMITONES.find(name.front()));
    if (!altered) return natural;
    // May cross into the next octave: Cb4 is 59, the same pitch as B3.
    return name[1] == '#' ? natural + 1 : natural - 1;
}

/// The pitches of "F4" or of "F4+A4+C5".
std::vector<int> readChord(const SourceLine& line, const std::string& chord) {
    std::vector<int> pitches;
    // The start may equal the size, so that "F4+" yields an empty last name, which readPitch
    // refuses.
    for (std::size_t start = 0; start <= chord.size();) {
        const std::size_t end = std::min(chord.find('+', start), chord.size());
        pitches.push_back(readPitch(line, chord.substr(start, end - start)));
        start = end + 1;
    }
    return pitches;
}

bool isHeading(const SourceLine& line) { return line.keyword() == "section"; }

}  // namespace

Score ScoreReader::read(const std::vector<SourceLine>& lines, const Orchestra& orchestra) {
    ScoreReader reader(orchestra);
    auto heading = std::ranges::find_if(lines, isHeading);
    for (const SourceLine& line : std::span(lines.begin(), heading)) reader.readSetting(line);
    while (heading != lines.end()) {
        const auto next = std::find_if(heading + 1, lines.end(), isHeading);
        reader.readSection(*heading, {heading + 1, next});
        heading = next;
    }
    return reader.m_score;
}

void ScoreReader::readSetting(const SourceLine& line) {
    if (line.keyword() == "bar") {
        m_barSeconds = line.onlyNumber(BAR_TIMES);
    } else if (line.keyword() == "room") {
        m_score.roomSeconds = line.onlyNumber(ROOM_TIMES);
    } else if (line.keyword() == "steps") {
        // Asking for the first level outside the loop makes a "steps" line without levels fail, so
        // a bar has at least one step.
        m_accents = {toGain(line.number(1, LEVELS))};
        for (std::size_t i = 2; i < line.words().size(); ++i) {
            m_accents.push_back(toGain(line.number(i, LEVELS)));
        }
    } else if (line.keyword() == "part") {
        readPart(line);
    } else {
        line.fail("unknown word '" + line.keyword() + "'");
    }
}

void ScoreReader::readPart(const SourceLine& line) {
    line.expectValues(5);
    const auto instrument = m_orchestra.find(line.word(2));
    if (instrument == m_orchestra.end()) line.fail("unknown instrument '" + line.word(2) + "'");
    // An index stays valid while the vector of parts grows; a pointer to the part would not.
    if (!m_partIndex.emplace(line.word(1), m_score.parts.size()).second)
        line.fail("the name is taken");
    m_score.parts.push_back({.instrument = instrument->second,
                             .gain = toGain(line.number(3, LEVELS)),
                             .pan = line.number(4, PANS),
                             .reverb = toGain(line.number(5, LEVELS)),
                             .notes = {}});
}

void ScoreReader::readSection(const SourceLine& heading, std::span<const SourceLine> body) {
    std::map<std::string, Staff> staves;
    int bars = 0;
    for (const SourceLine& line : body) {
        const auto index = m_partIndex.find(line.keyword());
        if (index == m_partIndex.end()) line.fail("unknown part '" + line.keyword() + "'");
        // Begins at zero in each section, so a hold cannot reach back into the one before. Further
        // lines of the same part find it again and go on where the last one stopped.
        Staff& staff = staves[line.keyword()];
        readBars(line, m_score.parts[index->second], staff);
        bars = std::max(bars, staff.bars);
    }
    // Reached by a section without lines, or whose lines hold a lone "|".
    if (bars == 0) heading.fail("the section is empty");
    for (const auto& [name, staff] : staves) {
        if (staff.bars == bars) continue;
        heading.fail("'" + name + "' has " + std::to_string(staff.bars) + " of the section's " +
                     std::to_string(bars) + " bars");
    }
    m_score.seconds += bars * m_barSeconds;
}

void ScoreReader::readBars(const SourceLine& line, Score::Part& part, Staff& staff) const {
    const std::vector<std::string>& words = line.words();
    if (line.word(1) != "|" || words.back() != "|") line.fail("bars stand between '|' and '|'");
    // Each inner "|" closes one bar and opens the next. The last word is known to be a "|", so the
    // search always meets one.
    for (auto open = words.begin() + 1; open + 1 != words.end();) {
        const auto close = std::find(open + 1, words.end(), "|");
        readBar(line, {open + 1, close}, part, staff);
        open = close;
    }
}

void ScoreReader::readBar(const SourceLine& line, std::span<const std::string> cells,
                          Score::Part& part, Staff& staff) const {
    // With 4 steps, a bar may have 1, 2 or 4 cells. The test for no cells comes first, as the
    // remainder would divide by zero.
    if (cells.empty() || m_accents.size() % cells.size() != 0) {
        line.fail(std::to_string(cells.size()) + " cells do not divide a bar of " +
                  std::to_string(m_accents.size()) + " steps");
    }
    const double barStart = m_score.seconds + staff.bars * m_barSeconds;
    const double cellSeconds = m_barSeconds / static_cast<double>(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == ".") {
            staff.sounding = 0;
        } else if (cells[i] == "-") {
            if (staff.sounding == 0) line.fail("'-' has no note to hold");
            // The sounding notes are the newest in the part, so they are its last ones, even when
            // the hold stands in a later bar or line.
            for (Score::Note& note : std::span(part.notes).last(staff.sounding))
                note.seconds += cellSeconds;
        } else {
            const std::vector<int> pitches = readChord(line, cells[i]);
            const double start = barStart + static_cast<double>(i) * cellSeconds;
            // With 2 cells on 4 steps, cell 1 takes the accent of step 2.
            const double accent = m_accents[i * m_accents.size() / cells.size()];
            for (const int pitch : pitches)
                part.notes.push_back({pitch, start, cellSeconds, accent});
            staff.sounding = pitches.size();
        }
    }
    ++staff.bars;
}

}  // namespace sound
