#pragma once

#include <string>

namespace platform::page {

/// The absolute, percent-encoded address that `reference` names on the page at `base`; empty if it
/// names none.
std::string resolveAddress(const std::string& base, std::string reference);

}  // namespace platform::page
