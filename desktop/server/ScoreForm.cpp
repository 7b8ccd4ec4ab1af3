/*
 * Reads a finished game's points and user key out of decoded form fields, or returns nothing if
 * the form is not exactly this game's.
 */
#include "desktop/server/ScoreForm.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace desktop {
namespace {

constexpr std::array FIELD_NAMES{"targetCd", "lvl", "lvlScore", "totalScore", "userKey"};
constexpr const char* GAME_CODE = "TOLVANIBRECK";

// The number must fill the whole text: "", "12a", " 12", "+12" and anything too big for an int
// give nothing, while "-5" is accepted.
std::optional<int> wholeNumber(const std::string& text) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

}  // namespace

std::optional<ScoreForm> ScoreForm::parse(const FormFields& fields) {
    const auto given = [&fields](const char* name) { return fields.contains(name); };
    // Five fields with all five names present leaves no room for a repeated name, so each find
    // below has exactly one match.
    if (fields.size() != FIELD_NAMES.size() || !std::ranges::all_of(FIELD_NAMES, given)) {
        return std::nullopt;
    }
    const auto value = [&fields](const char* name) { return fields.find(name)->second; };
    const std::optional<int> points = wholeNumber(value("totalScore"));
    if (value("targetCd") != GAME_CODE || !wholeNumber(value("lvl")) ||
        !wholeNumber(value("lvlScore")) || !points) {
        return std::nullopt;
    }
    return ScoreForm{*points, value("userKey")};
}

}  // namespace desktop
