#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/server/WebRequest.h"

/// The percent escapes of addresses and forms, read strictly: a malformed one spoils the whole.
namespace desktop::form {

/// Undoes the percent escapes, and in a form also turns each plus into a space.
std::optional<std::string> decoded(std::string_view text, bool isForm);

/// The pairs of a query or of a form's body.
std::optional<FormFields> fields(std::string_view text);

}  // namespace desktop::form
