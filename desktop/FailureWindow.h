#pragma once

#include <string>

#include "desktop/Options.h"

namespace desktop {

/// How far the game came.
enum class Failure { AtStart, InPlay };

/// Shows why the game could not start, or had to stop, in a small window of its own, looking like
/// the game's message box, until the player clicks it, presses a key or closes it. Without a
/// display, or without a copy of the game's typeface that can be read, it shows nothing and returns
/// at once.
void showFailure(const std::string& message, const Options& options, Failure failure);

}  // namespace desktop
