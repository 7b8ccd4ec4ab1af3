#pragma once

#include <span>
#include <string_view>

#include "desktop/server/Html.h"
#include "desktop/server/ScoreBook.h"

/// The local server's pages, filled in from the templates in pages/.
namespace desktop::pages {

Html home();
Html store();
Html guide();
Html scoreList(std::span<const Score> best);

/// One game's points and rank, over the leading games.
Html result(const Score& game, int gameCount, std::span<const Score> leaders);

/// Says why there is nothing to show.
Html notice(std::string_view heading, std::string_view text);

/// True if the name is that of an asset which some page shows.
bool showsPicture(std::string_view name);

}  // namespace desktop::pages
