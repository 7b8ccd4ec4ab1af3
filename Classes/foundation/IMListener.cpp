/*
 * Acts on two ad units: the home banner is shown on arrival, and the game-over ad is cached again
 * as its screen closes.
 */
#include "Classes/foundation/IMListener.h"

#include "engine/Engine.h"

namespace game {
namespace {

constexpr const char* HOME_BANNER = "home";
constexpr const char* GAME_OVER_AD = "gameover";

}  // namespace

void IMListener::adViewDidReceiveAd(const std::string& unit) {
    if (unit == HOME_BANNER) engine::services().ads.show(unit);
}

void IMListener::adViewWillDismissScreen(const std::string& unit) {
    if (unit == GAME_OVER_AD) engine::services().ads.cache(unit);
}

}  // namespace game
