/*
 * Reads and writes whole files and cuts text into trimmed pieces.
 */
#include "tools/art/Text.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace art {
namespace {

std::string_view trim(std::string_view text) {
    // The carriage return is here for files with Windows line endings. Tabs are not, so they stay
    // in the piece.
    constexpr std::string_view BLANKS = " \r\n";
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
    const std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream file(path, std::ios::binary);
    // Flushing forces the write to happen now, so that a failure shows in the test below.
    file << contents << std::flush;
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    // Empty pieces are kept: "a;b;" gives "a", "b" and "".
    for (;;) {
        const auto end = text.find(separator);
        pieces.emplace_back(trim(text.substr(0, end)));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

}  // namespace art
