/*
 * Builds the next screen and hands it to the leaving screen's leaveFor, which stops the timers and
 * begins the transition.
 */
#include "Classes/Navigation.h"

#include "Classes/menus/EndScene.h"
#include "Classes/menus/MainScene.h"
#include "Classes/menus/PlayLevelScene.h"
#include "Classes/play/PlayScene.h"
#include "engine/MessageBox.h"

using namespace engine;

namespace game {

void goToTitle(BaseScene& from, Transition transition) {
    from.leaveFor(MainScene::scene(), transition);
}

void goToStageSelect(BaseScene& from) { from.open<PlayLevelScene>(FADE, 1); }

void goToFreeModeEnd(BaseScene& from, int points) { from.open<EndScene>(CUT, points); }

void onBackKey(Layer& screen, std::function<void()> action) {
    screen.setKeyReleasedHandler([action = std::move(action)](int keyCode) {
        if (keyCode == KEY_BACK) action();
    });
}

bool goToStage(BaseScene& from, int stage, std::vector<std::string> itemNumbers) {
    // The game is built before the current screen is left, because only the built scene can say
    // whether it refuses the stage. On a refusal it is dropped unshown.
    auto play = std::make_shared<PlayScene>(stage, std::move(itemNumbers));
    if (const auto& reason = play->refusal()) {
        showMessageBox(*reason, MESSAGE_TITLE);
        goToTitle(from);
        return false;
    }
    from.leaveFor(Scene::of(std::move(play)), FADE);
    return true;
}

}  // namespace game
