#pragma once

#include <string>

namespace engine {

/// Shows a message over everything until the player dismisses it; it takes all input meanwhile.
/// Returns at once, on any thread.
void showMessageBox(std::string message, std::string title);

}  // namespace engine
