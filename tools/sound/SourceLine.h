#pragma once

#include <istream>
#include <string>
#include <vector>

namespace sound {

/// The values that a number in a source file may have.
struct Range {
    double lowest;
    double highest;
};

/// A line of a score or of the instrument list, split into words. It knows where it stands, so
/// every complaint about it reads "file:line: what is wrong".
class SourceLine {
public:
    /// Every line that is more than a comment.
    static std::vector<SourceLine> readAll(std::istream& text, const std::string& fileName);

    [[nodiscard]] const std::vector<std::string>& words() const { return m_words; }
    [[nodiscard]] const std::string& keyword() const { return m_words.front(); }
    [[nodiscard]] const std::string& word(std::size_t index) const;
    [[nodiscard]] double number(std::size_t index, Range range) const;
    /// The number of a line such as "tempo 100".
    [[nodiscard]] double onlyNumber(Range range) const;

    /// Fails unless just so many words follow the keyword.
    void expectValues(std::size_t count) const;
    [[noreturn]] void fail(const std::string& problem) const;

private:
    SourceLine(std::string place, std::vector<std::string> words);

    std::string m_place;
    std::vector<std::string> m_words;
};

}  // namespace sound
