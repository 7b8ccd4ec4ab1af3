#pragma once

#include <array>
#include <string_view>

#include "Classes/foundation/Codes.h"

namespace game {

/// What the shop and the play scene, and any page that explains them, say of an item.
struct ItemFacts {
    std::string_view name;
    /// In points, in the shop.
    int price;
    /// How long it runs once used; 0 for as long as it waits for its tap.
    int seconds;
    /// It also ends when she next eats.
    bool endsAtAMeal = false;
};

constexpr int ITEM_SHORT_TIME = 6;
constexpr int ITEM_LONG_TIME = 10;

/// By item number, from 1.
constexpr std::array<ItemFacts, ITEM_COUNT> ITEM_FACTS{{
    {"Left arrow", 1000, 0},
    {"Up arrow", 1000, 0},
    {"Right arrow", 1000, 0},
    {"Down arrow", 1000, 0},
    {"Slow", 5000, ITEM_SHORT_TIME, true},
    {"Fast", 3000, ITEM_SHORT_TIME, true},
    {"Eraser", 5000, ITEM_SHORT_TIME},
    {"Freeze", 6000, ITEM_SHORT_TIME},
    {"Double points", 6000, ITEM_LONG_TIME},
    {"Jewel", 7000, ITEM_LONG_TIME},
    {"Block eraser", 7000, ITEM_SHORT_TIME},
}};

constexpr const ItemFacts& factsOf(int itemNumber) { return ITEM_FACTS.at(itemNumber - 1); }

}  // namespace game
