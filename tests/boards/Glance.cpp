/*
 * Sorts the pictures on the screen, by name and place, into the lists and flags from which a
 * player or a test judges the board. One pass in the order of `screen` fills them all; the queries
 * afterwards just search those lists by the cell's centre.
 */
#include "tests/boards/Glance.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tests {
namespace {

constexpr Vec2 CURRENT_TILE_PLACE{61, 1007};
/// Digits above this line belong to the score bar; those below count an item down.
constexpr float ITEM_BAR_TOP = 1000;

/// The number that follows `stem` in a picture's name.
std::optional<int> numberAfter(std::string_view stem, const std::string& name) {
    // A digit must follow the stem, or `stoi` throws; it stops at the first character that is
    // none, so "b_item10.png" gives 10 for the stem "b_item".
    if (!name.starts_with(stem)) return std::nullopt;
    return std::stoi(name.substr(stem.size()));
}

}  // namespace

Glance::Glance(const std::vector<Seen>& screen) {
    for (const Seen& thing : screen) {
        const std::string& name = thing.name;
        if (name.starts_with("snake_head")) {
            head = thing.centre;
        } else if (name == "field1.png" || name == "block.png") {
            blocks.push_back(thing.centre);
        } else if (name == "star.png" || name == "jewel.png") {
            prizes.push_back(thing.centre);
        } else if (const auto code = numberAfter("dire_", name)) {
            // The numbers in the pictures' names must run on from DIRE_UP in the order of
            // `Direct`. A tile that is neither inside the field nor at the current tile's place is
            // passed over.
            const auto direction = static_cast<game::Direct>(*code - game::DIRE_UP);
            if (game::isInsideField(thing.centre)) tiles.push_back({thing.centre, direction});
            if (thing.centre == CURRENT_TILE_PLACE) currentTile = direction;
        } else if (const auto item = numberAfter("b_item", name)) {
            // One entry for each button, so that `count` tells how many of an item are there to
            // press.
            buttons.emplace(*item, thing.centre);
        } else if (name.starts_with("countdown_")) {
            countingDown = true;
        } else if (name.starts_with("effect_eat_") || name.starts_with("effect_jewel_") ||
                   name.starts_with("bonus_num_")) {
            eating = true;
        } else if (name.starts_with("num") && thing.centre.y < ITEM_BAR_TOP) {
            itemRunning = true;
        } else if (name == "stopped.png") {
            head.reset();  // The result popup's veil lies over all that came before.
        }
    }
}

std::optional<game::Direct> Glance::tileOn(Vec2 cell) const {
    const auto tile = std::ranges::find(tiles, cell, &Tile::cell);
    return tile == tiles.end() ? std::nullopt : std::optional(tile->direction);
}

bool Glance::hasBlock(Vec2 cell) const { return std::ranges::count(blocks, cell) > 0; }

bool Glance::hasPrize(Vec2 cell) const { return std::ranges::count(prizes, cell) > 0; }

}  // namespace tests
