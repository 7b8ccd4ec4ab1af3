#include "platform/page/Address.h"

#include "platform/page/Owned.h"

namespace platform::page {

std::string resolveAddress(const std::string& base, std::string reference) {
    // Pages write spaces and non-ASCII letters as they are, beside what is encoded already.
    constexpr const char* KEPT =
        "%" G_URI_RESERVED_CHARS_GENERIC_DELIMITERS G_URI_RESERVED_CHARS_SUBCOMPONENT_DELIMITERS;
    constexpr auto FLAGS = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);

    const OwnedText encoded(g_uri_escape_string(g_strstrip(reference.data()), KEPT, FALSE));
    const OwnedText address(g_uri_resolve_relative(base.c_str(), encoded.get(), FLAGS, nullptr));
    return address ? address.get() : "";
}

}  // namespace platform::page
