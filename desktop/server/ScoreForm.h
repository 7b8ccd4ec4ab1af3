#pragma once

#include <optional>
#include <string>

#include "desktop/server/WebRequest.h"

namespace desktop {

/// What the game says of a finished game, in the score post and again in the registration address.
struct ScoreForm {
    int points = 0;
    std::string userKey;

    /// Nothing unless the fields are exactly the five of this game's form.
    static std::optional<ScoreForm> parse(const FormFields& fields);
};

}  // namespace desktop
