#pragma once

#include <string>
#include <vector>

#include "Classes/foundation/BaseScene.h"

// The ways between screens that more than one screen takes, or that lead from a game to a menu.
namespace game {

void goToTitle(BaseScene& from, engine::Transition transition = SHRINK_GROW);
void goToStageSelect(BaseScene& from);
/// The end of a free-mode game, which posts the points.
void goToFreeModeEnd(BaseScene& from, int points);

/// Calls `action` on each release of the back key while `screen` is on show.
void onBackKey(engine::Layer& screen, std::function<void()> action);

/// Fades to a game of `stage`. A stage that cannot be played is refused with a message, and leads
/// to the title menu instead; then the result is false, and the player has lost nothing.
bool goToStage(BaseScene& from, int stage, std::vector<std::string> itemNumbers = {});

}  // namespace game
