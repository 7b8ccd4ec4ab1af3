/*
 * Builds pages from templates and values, keeping markup and plain text apart by type. A string
 * becomes Html through the escaping constructor or through fill, whose template is taken as it
 * stands, so a slot's value has been escaped or built from templates before it goes in.
 */
#include "desktop/server/Html.h"

#include <algorithm>
#include <stdexcept>

namespace desktop {
namespace {

constexpr std::string_view OPEN = "{{";
constexpr std::string_view CLOSE = "}}";

}  // namespace

Html::Html(std::string_view text) {
    for (const char letter : text) {
        switch (letter) {
            case '&': m_markup += "&amp;"; break;
            case '<': m_markup += "&lt;"; break;
            case '>': m_markup += "&gt;"; break;
            case '"': m_markup += "&quot;"; break;
            case '\'': m_markup += "&#39;"; break;
            default: m_markup += letter;
        }
    }
}

Html Html::fill(std::string_view markup, std::initializer_list<Slot> slots) {
    Html filled;
    // Each round consumes the template up to the end of one slot. Inserted values are never
    // searched, so braces in them stay plain text.
    for (auto open = markup.find(OPEN); open != std::string_view::npos; open = markup.find(OPEN)) {
        filled.m_markup += markup.substr(0, open);
        markup.remove_prefix(open + OPEN.size());
        const std::string_view name = markup.substr(0, markup.find(CLOSE));
        const auto* slot = std::ranges::find(slots, name, &Slot::name);
        // A name without a value is a mistake in the program, hence a logic_error. A value whose
        // name does not occur is ignored.
        if (slot == slots.end()) throw std::logic_error("unfilled slot " + std::string(name));
        filled += slot->value;
        markup.remove_prefix(name.size() + CLOSE.size());
    }
    filled.m_markup += markup;
    return filled;
}

Html& Html::operator+=(const Html& more) {
    m_markup += more.m_markup;
    return *this;
}

}  // namespace desktop
