#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace art {

/// The named values that a picture is drawn with: its row of a table.
using Values = std::map<std::string, std::string, std::less<>>;

/// The number that a formula such as `40 + 8 * sin(360 * t)` comes to. Throws if it is malformed.
double evaluate(std::string_view formula, const Values& values);

/// The text with each `{name}` replaced by that value and each `{formula}` by its result.
std::string fillIn(std::string_view text, const Values& values);

/// Works through a list such as `r = 20 * t; x = r * cos(a)`, adding each result to the values.
void define(std::string_view definitions, Values& values);

}  // namespace art
