/*
 * Works out arithmetic formulas straight from their text, without building a tree, and uses the
 * results to fill in templates and extend tables of values. evaluate() makes a Parser for one
 * formula; its methods share a view of the text still to be read and shorten it from the front as
 * they go. fillIn() and define() both go through textOf(), which tries a text as a name before it
 * tries it as a formula. Values are kept as text, so a number that define() stores is parsed again
 * when a later formula names it.
 */
#include "tools/art/Formula.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tools/art/Text.h"

namespace art {
namespace {

constexpr double RADIANS_PER_DEGREE = std::numbers::pi / 180;

/// A number from 0 up to 1 that looks random but is always the same for the same seed.
double scatter(double seed) {
    // The seed is rounded, so 1.2 and 1.4 scatter alike.
    std::mt19937 generator(static_cast<std::uint32_t>(std::lround(seed)));
    // The standard fixes this generator's output but not that of its distributions, so the
    // division is done by hand. Dividing by 2^32, one more than the largest draw, keeps the result
    // below 1.
    return static_cast<double>(generator()) / (static_cast<double>(std::mt19937::max()) + 1);
}

/// Recursive descent, loosest binding first: comparison, sum, product, factor.
class Parser {
public:
    Parser(std::string_view formula, const Values& values)
        : m_formula(formula), m_rest(formula), m_values(values) {}

    // Each call to accept() drops leading blanks even when it finds no match, so blanks after the
    // formula are gone by the time the rest is tested for being empty.
    double parse() {
        const double result = comparison();
        if (!m_rest.empty()) fail("unexpected \"" + std::string(m_rest) + '"');
        // Division by zero does not throw by itself: 1 / 0 gets as far as this test as infinity.
        if (!std::isfinite(result)) fail("no finite result");
        return result;
    }

private:
    // Takes one comparison at most: in "1 == 1 == 1" the second "==" is left over, and parse()
    // rejects it.
    double comparison() {
        const double left = sum();
        if (accept("==")) return left == sum() ? 1 : 0;
        if (accept(">")) return left > sum() ? 1 : 0;
        return left;
    }

    // Looping instead of recursing makes the operators group from the left: 10 - 4 - 3 goes from
    // 10 to 6 to 3, not to 10 - 1.
    double sum() {
        for (double result = product();;) {
            if (accept("+")) {
                result += product();
            } else if (accept("-")) {
                result -= product();
            } else {
                return result;
            }
        }
    }

    // Groups from the left as sum() does, so 12 / 2 * 3 is 18.
    double product() {
        for (double result = factor();;) {
            if (accept("*")) {
                result *= factor();
            } else if (accept("/")) {
                result /= factor();
            } else if (accept("%")) {
                result = std::fmod(result, factor());
            } else {
                return result;
            }
        }
    }

    double factor() {
        // The sign binds to the next factor alone, and may be repeated: --2 is 2.
        if (accept("-")) return -factor();
        if (accept("(")) return call("", arguments());
        // The calls to accept() above have dropped any blanks, so the first character decides
        // between a number and a name.
        if (m_rest.empty() || std::isalpha(static_cast<unsigned char>(m_rest[0])) == 0) {
            return takeNumber(m_rest);
        }
        // A name runs on through letters and digits, and an opening bracket after it makes it a
        // function.
        const auto end = std::ranges::find_if(
            m_rest, [](unsigned char letter) { return std::isalnum(letter) == 0; });
        const std::string name(m_rest.begin(), end);
        m_rest.remove_prefix(name.size());
        return accept("(") ? call(name, arguments()) : lookUp(name);
    }

    // Expects the opening bracket to be consumed already. The list has at least one entry, since
    // empty brackets fail in takeNumber(), so call() may use front(), min and max freely.
    std::vector<double> arguments() {
        std::vector<double> list{comparison()};
        while (accept(",")) list.push_back(comparison());
        if (!accept(")")) fail("missing \")\"");
        return list;
    }

    // An empty name stands for plain brackets, which must hold one value just like the functions
    // below min and max.
    [[nodiscard]] double call(const std::string& name, const std::vector<double>& list) const {
        if (name == "min") return std::ranges::min(list);
        if (name == "max") return std::ranges::max(list);
        if (list.size() != 1) fail("too many arguments");
        const double x = list.front();
        if (name.empty()) return x;
        if (name == "sin") return std::sin(x * RADIANS_PER_DEGREE);
        if (name == "cos") return std::cos(x * RADIANS_PER_DEGREE);
        if (name == "abs") return std::abs(x);
        if (name == "floor") return std::floor(x);
        // Rises fast and then levels off: 0.5 gives 1 - 0.25 = 0.75. Inputs outside 0 to 1 are
        // clamped first.
        if (name == "ease") return 1 - std::pow(1 - std::clamp(x, 0.0, 1.0), 2);
        if (name == "scatter") return scatter(x);
        fail("unknown function " + name);
    }

    [[nodiscard]] double lookUp(const std::string& name) const {
        const auto found = m_values.find(name);
        if (found == m_values.end()) fail("unknown name " + name);
        // Parses a view of the stored text, so the table stays as it is. Anything left over is an
        // error: "12px" is no number.
        std::string_view text = found->second;
        const double number = takeNumber(text);
        if (!text.empty()) fail(name + " is not a number");
        return number;
    }

    // Moves the start of `text` past the number, which lets it serve both the formula and a stored
    // value.
    double takeNumber(std::string_view& text) const {
        double number = 0;
        const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
        if (error != std::errc()) fail("number expected");
        text = {end, text.end()};
        return number;
    }

    bool accept(std::string_view token) {
        while (m_rest.starts_with(' ')) m_rest.remove_prefix(1);
        if (!m_rest.starts_with(token)) return false;
        m_rest.remove_prefix(token.size());
        return true;
    }

    [[noreturn]] void fail(const std::string& reason) const {
        throw std::runtime_error(reason + " in {" + std::string(m_formula) + '}');
    }

    // Kept whole for error messages, while m_rest shrinks.
    std::string_view m_formula;
    std::string_view m_rest;
    const Values& m_values;
};

/// A bare name stands for its text, which need not be a number.
std::string textOf(std::string_view formula, const Values& values) {
    // The whole text is the key here, so a name with an underscore is found, though factor() would
    // stop reading at the underscore.
    if (const auto found = values.find(formula); found != values.end()) return found->second;
    std::ostringstream text;
    // The stream's default precision leaves six significant digits: 100 / 3 becomes 33.3333.
    text << evaluate(formula, values);
    return text.str();
}

}  // namespace

double evaluate(std::string_view formula, const Values& values) {
    return Parser(formula, values).parse();
}

std::string fillIn(std::string_view text, const Values& values) {
    std::string result;
    // Each pass cuts off what it has handled, so braces that come in with a value are not expanded
    // again.
    for (auto open = text.find('{'); open != std::string_view::npos; open = text.find('{')) {
        const auto close = text.find('}', open);
        if (close == std::string_view::npos) {
            throw std::runtime_error("missing \"}\" in " + std::string(text));
        }
        result += text.substr(0, open);
        result += textOf(text.substr(open + 1, close - open - 1), values);
        text.remove_prefix(close + 1);
    }
    return result += text;
}

void define(std::string_view definitions, Values& values) {
    for (const std::string& definition : split(definitions, ';')) {
        // The name ends at the first blank or equals sign. In "a = b == 2" the first "=" divides,
        // leaving "b == 2" as the formula.
        const std::string name = definition.substr(0, definition.find_first_of(" ="));
        const auto equals = definition.find('=');
        if (equals == std::string::npos) throw std::runtime_error("missing \"=\" after " + name);
        // Stored at once, so later definitions can build on it: with t at 0.5, "r = 20 * t; x = r
        // + 1" gives r = 10, then x = 11. An existing value of that name is replaced.
        values[name] = textOf(definition.substr(equals + 1), values);
    }
}

}  // namespace art
