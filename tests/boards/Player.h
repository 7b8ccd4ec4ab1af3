#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "tests/boards/Glance.h"

namespace tests {

/// Plays a stage as a person would who has seen its solution: looks, taps, and looks again.
///
/// It knows only its route. Comparing that with the screen gives its chores: a turn that lacks its
/// tile, a tile that points off the route, a block in the way. It lays the current tile on the
/// nearest turn that wants it, and drops it off the route if none does. An item does the chores
/// that the queue cannot do, or has not done in time. It never improvises another route.
class Player {
public:
    /// The route is a list of legs such as "U11 R8": up eleven cells, then right eight.
    Player(Game& game, std::string_view route);

    /// Plays to the end of the game. True if the snake outlived her meal of the board's last prize.
    bool play();

private:
    struct Step {
        Vec2 cell;
        game::Direct heading;  ///< With which the snake enters the cell.
    };

    struct Chore {
        Vec2 cell;
        int stepsAway;
        int item;         ///< The item that would do it.
        bool onlyByItem;  ///< No tile from the queue can do it.
    };
    using Chores = std::vector<Chore>;

    /// Moves along the route to where the head is. False if it has left the route.
    bool catchUp(Vec2 head);
    bool isAhead(Vec2 cell) const;
    /// Nearest first.
    Chores choresIn(const Glance& glance) const;

    /// These three return false if they find nothing to do.
    bool doChoreWithItem(const Glance& glance, const Chores& chores);
    bool changePace(const Glance& glance, const Chores& chores);
    bool playCurrentTile(const Glance& glance, const Chores& chores);

    bool hasClearRun(const Glance& glance, const Chores& chores) const;
    std::optional<Vec2> spareCell(const Glance& glance) const;
    /// False if the item is not there.
    bool press(const Glance& glance, int item);
    void tap(Vec2 point, double pause);

    Game& m_game;
    /// What is left of the route; the first entry is the head's own cell.
    std::vector<Step> m_route;
};

}  // namespace tests
