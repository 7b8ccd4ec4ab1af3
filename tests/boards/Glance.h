#pragma once

#include <map>
#include <optional>
#include <vector>

#include "Classes/foundation/Codes.h"
#include "tests/support/Game.h"

namespace tests {

/// In seconds of the game's clock. Whoever watches a game gives up after this long.
constexpr double LONGEST_GAME = 300;

/// What a person takes in with one look at the play screen.
struct Glance {
    struct Tile {
        Vec2 cell;
        game::Direct direction;
    };

    explicit Glance(const std::vector<Seen>& screen);

    std::optional<game::Direct> tileOn(Vec2 cell) const;
    bool hasBlock(Vec2 cell) const;
    bool hasPrize(Vec2 cell) const;

    /// Nothing once the game is over.
    std::optional<Vec2> head;
    std::vector<Vec2> blocks;
    /// Stars and jewels, and the jewel items, which look like jewels.
    std::vector<Vec2> prizes;
    std::vector<Tile> tiles;
    std::optional<game::Direct> currentTile;
    /// The places of the item buttons, by item number.
    std::multimap<int, Vec2> buttons;

    bool countingDown = false;
    bool eating = false;
    bool itemRunning = false;
};

}  // namespace tests
