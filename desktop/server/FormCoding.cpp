/*
 * Decodes percent escapes and splits form text into named values. The text is split at its
 * separators first and each part decoded afterwards, so an escaped & or = stays part of a name or
 * value. One malformed escape makes the whole result empty.
 */
#include "desktop/server/FormCoding.h"

#include <algorithm>

namespace desktop::form {
namespace {

constexpr int HEX = 16;
/// A percent sign and two hexadecimal digits.
constexpr std::size_t ESCAPE_LENGTH = 3;

// Gives -1 for anything but a hexadecimal digit, so the caller can test the sign.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> decoded(std::string_view text, bool isForm) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            plain += isForm && text[at] == '+' ? ' ' : text[at];
            continue;
        }
        // Counts the percent sign itself: in "%4" two characters are left, one too few.
        if (text.size() - at < ESCAPE_LENGTH) return std::nullopt;
        const int high = hexValue(text[at + 1]);
        const int low = hexValue(text[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A.
        plain += static_cast<char>(high * HEX + low);
        at += ESCAPE_LENGTH - 1;
    }
    return plain;
}

std::optional<FormFields> fields(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const std::string_view pair = text.substr(0, text.find('&'));
        // The last pair has no & after it, so the step is held to what is left.
        text.remove_prefix(std::min(pair.size() + 1, text.size()));
        if (pair.empty()) continue;
        // The first = divides the pair: "a=b=c" gives a the value "b=c". Without one, the value is
        // empty.
        const std::size_t equals = pair.find('=');
        std::optional<std::string> name = decoded(pair.substr(0, equals), true);
        std::optional<std::string> value =
            decoded(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
        if (!name || !value) return std::nullopt;
        fields.emplace(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace desktop::form
