/*
 * Finds out a text's character set, converts it to UTF-8 and drops a leading byte order mark. A
 * name in the content type wins over one declared in the text itself. If neither names a set, or
 * the conversion fails, the bytes are taken as UTF-8 and repaired.
 */
#include "platform/page/Encoding.h"

#include <string_view>

#include "platform/page/Owned.h"

namespace platform::page {
namespace {

constexpr std::size_t DECLARATION_REACH = 1024;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

/// The name after the first "charset=", or an empty string.
std::string declaredCharset(const std::string& text) {
    constexpr std::string_view MARK = "charset=";
    const std::string lower = OwnedText(g_ascii_strdown(text.c_str(), -1)).get();
    const std::size_t mark = lower.find(MARK);
    if (mark == std::string::npos) return "";
    const std::size_t start = lower.find_first_not_of("\"' ", mark + MARK.size());
    if (start == std::string::npos) return "";
    // From `text/html; charset="ISO-8859-1"` this takes `iso-8859-1`. Without a closing character
    // the name runs to the end of the text.
    return lower.substr(start, lower.find_first_of("\"' ;/>", start) - start);
}

}  // namespace

std::string toUtf8(const std::string& bytes, const std::string& contentType) {
    std::string charset = declaredCharset(contentType);
    if (charset.empty()) charset = declaredCharset(bytes.substr(0, DECLARATION_REACH));

    const auto size = static_cast<gssize>(bytes.size());
    OwnedText converted;
    if (!charset.empty()) {
        converted.reset(
            g_convert(bytes.data(), size, "UTF-8", charset.c_str(), nullptr, nullptr, nullptr));
    }
    // Still null if the name is unknown to the converter or the bytes do not fit it.
    if (!converted) converted.reset(g_utf8_make_valid(bytes.data(), size));

    std::string_view text = converted.get();
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    return std::string(text);
}

}  // namespace platform::page
