#pragma once

#include <string>

namespace platform::page {

/// A page's text as valid UTF-8, converted from the character set that its content type names, or
/// failing that its own first lines.
std::string toUtf8(const std::string& bytes, const std::string& contentType);

}  // namespace platform::page
