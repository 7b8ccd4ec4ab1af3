/*
 * Shows the lobby's looping story pictures and routes its taps. Every button made in `initView`,
 * the background included, shares one callback, and `touchButton` tells them apart by tag: back to
 * the title, on to free mode or the stage select, or out to the store page. A new button therefore
 * needs a tag of its own and a case in that switch.
 */
#include "Classes/menus/PlayRobScene.h"

#include "Classes/Navigation.h"
#include "Classes/menus/Addresses.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/menus/PlayItemScene.h"
#include "Classes/menus/PlayLevelScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_FREE_MODE = 230;
constexpr int TAG_LEVEL_SELECT = 231;
constexpr int TAG_FULL_VERSION = 235;
constexpr int TAG_SHEET = 1010;

constexpr float STORY_FRAME_TIME = 0.5F;

}  // namespace

void PlayRobScene::initView() {
    const auto callback = std::bind_front(&PlayRobScene::touchButton, this);
    addBackgroundButton(*this, "11.jpg", TAG_TO_TITLE, callback);
    storyAniSprite = &addChild(pictureShow("story_", 11, STORY_FRAME_TIME));
    addSheetLayer(*this, "PlayRobNode", MENU_SHEET_Z, TAG_SHEET);
    addMenuButton(*this, "b_levelselect", {320, 546}, TAG_LEVEL_SELECT, callback);
    addMenuButton(*this, "b_freemode", {320, 406}, TAG_FREE_MODE, callback);
    addMenuButton(*this, "b_fullversion", {320, 266}, TAG_FULL_VERSION, callback);
}

void PlayRobScene::touchButton(Button& sender, TouchEventType type) {
    // Comes before the type check, so it runs for every touch event that arrives; only the
    // navigation below waits for `Ended`.
    buttonDefaultEffect();
    if (type != TouchEventType::Ended) return;
    switch (sender.tag()) {
        case TAG_TO_TITLE:
            logLine("playgame");
            goToTitle(*this);
            break;
        case TAG_FREE_MODE:
            logLine("newgame");
            open<PlayItemScene>(FADE, 1);
            break;
        case TAG_LEVEL_SELECT:
            logLine("level select");
            open<PlayLevelScene>(SLIDE, 1);
            break;
        case TAG_FULL_VERSION: services().openUrl(addresses::storePage()); break;
        default: break;
    }
}

}  // namespace game
