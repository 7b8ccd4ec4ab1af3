#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "tools/sound/Score.h"

namespace sound {

/// Reads the notation that assets/sound/README.md describes.
class ScoreReader {
public:
    /// Throws, naming file and line, at the first mistake.
    static Score read(const std::vector<SourceLine>& lines, const Orchestra& orchestra);

private:
    /// What one part has played so far in the current section.
    struct Staff {
        int bars = 0;
        /// How many of the part's last notes a "-" would lengthen.
        std::size_t sounding = 0;
    };

    explicit ScoreReader(const Orchestra& orchestra) : m_orchestra(orchestra) {}

    void readSetting(const SourceLine& line);
    void readPart(const SourceLine& line);
    void readSection(const SourceLine& heading, std::span<const SourceLine> body);
    void readBars(const SourceLine& line, Score::Part& part, Staff& staff) const;
    void readBar(const SourceLine& line, std::span<const std::string> cells, Score::Part& part,
                 Staff& staff) const;

    const Orchestra& m_orchestra;
    Score m_score;
    std::map<std::string, std::size_t> m_partIndex;
    double m_barSeconds = 1;
    /// The gain of a note that starts on each step of a bar.
    std::vector<double> m_accents{1};
};

}  // namespace sound
