/*
 * Starts the game on the engine: the ads first, then the view, then the first scene. Animation
 * stops while the application is in the background.
 */
#include "Classes/MorvelApplication.h"

#include "Classes/menus/MainScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr float FRAME_INTERVAL = 1.F / 60;

}  // namespace

GlAttributes MorvelApplication::glAttributes() const {
    return {.red = 8, .green = 8, .blue = 8, .alpha = 8, .depth = 24, .stencil = 8};
}

bool MorvelApplication::onLaunch() {
    services().ads.init();
    std::optional<GlView>& view = sceneManager().glView();
    // A view that is already there is kept, and only its design size is set again below.
    if (!view) view = GlView{VIEW_NAME};
    sceneManager().setAnimationInterval(FRAME_INTERVAL);
    view->designSize = DESIGN_SIZE;
    sceneManager().replaceScene(MainScene::scene());
    return true;
}

void MorvelApplication::onBackground() { sceneManager().stopAnimation(); }

void MorvelApplication::onForeground() { sceneManager().startAnimation(); }

Application& startUpHook() {
    logLine("main: startUpHook");
    static MorvelApplication application;
    return application;
}

}  // namespace game
