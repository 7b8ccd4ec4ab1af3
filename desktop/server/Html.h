#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace desktop {

/// A piece of a page. Markup comes only from our own templates; whatever fills them is escaped.
class Html {
public:
    struct Slot;

    Html() = default;

    /// Plain text, escaped.
    explicit Html(std::string_view text);

    /// A template, with each `{{name}}` in it replaced by the slot of that name.
    static Html fill(std::string_view markup, std::initializer_list<Slot> slots = {});

    Html& operator+=(const Html& more);

    [[nodiscard]] const std::string& markup() const { return m_markup; }

private:
    std::string m_markup;
};

struct Html::Slot {
    std::string_view name;
    Html value;
};

}  // namespace desktop
