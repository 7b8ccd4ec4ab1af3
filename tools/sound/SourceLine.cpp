/*
 * Splits text into lines of words and checks the values in them. Only readAll builds lines, and it
 * skips those without words, so keyword() can count on a first word. The checks on a line end in
 * fail, which puts its file and line number in front of the message and throws.
 */
#include "tools/sound/SourceLine.h"

#include <charconv>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace sound {

SourceLine::SourceLine(std::string place, std::vector<std::string> words)
    : m_place(std::move(place)), m_words(std::move(words)) {}

std::vector<SourceLine> SourceLine::readAll(std::istream& text, const std::string& fileName) {
    if (!text) throw std::runtime_error(fileName + ": cannot be read");
    std::vector<SourceLine> lines;
    std::string line;
    // Skipped lines are counted too, so that the numbers match the file.
    for (int lineNumber = 1; std::getline(text, line); ++lineNumber) {
        std::istringstream rest(line);
        std::vector<std::string> words;
        // Only a "#" that starts a word opens a comment: within one it is a sharp.
        for (std::string next; rest >> next && !next.starts_with('#');) words.push_back(next);
        if (words.empty()) continue;
        lines.push_back({fileName + ':' + std::to_string(lineNumber), std::move(words)});
    }
    return lines;
}

const std::string& SourceLine::word(std::size_t index) const {
    if (index >= m_words.size()) fail("something is missing after '" + m_words.back() + "'");
    return m_words[index];
}

double SourceLine::number(std::size_t index, Range range) const {
    const std::string& text = word(index);
    const char* end = text.data() + text.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "nan" parses without error but compares false with both limits, so it is refused here.
    const bool inRange = value >= range.lowest && value <= range.highest;
    // The whole word must be used up: "1.5x" stops at the x and fails.
    if (error != std::errc() || stop != end || !inRange) {
        std::ostringstream problem;
        problem << "'" << text << "' is not a number from " << range.lowest << " to "
                << range.highest;
        fail(problem.str());
    }
    return value;
}

double SourceLine::onlyNumber(Range range) const {
    expectValues(1);
    return number(1, range);
}

void SourceLine::expectValues(std::size_t count) const {
    // The keyword is word 0, hence one word more than there are values.
    if (m_words.size() != count + 1) {
        fail("'" + keyword() + "' takes " + std::to_string(count) + " value(s)");
    }
}

void SourceLine::fail(const std::string& problem) const {
    throw std::runtime_error(m_place + ": " + problem);
}

}  // namespace sound
