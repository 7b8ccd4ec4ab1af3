/*
 * Sets up the title menu and sends the player on from it. Values come first, with the back key and
 * the wallet, then the view with its buttons, the sounds and a web view. The four buttons share
 * one handler, which picks the next screen by the sender's tag.
 */
#include "Classes/menus/MainScene.h"

#include "Classes/Navigation.h"
#include "Classes/foundation/DataSingleton.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/menus/Addresses.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/menus/PlayRobScene.h"
#include "Classes/menus/ScoreScene.h"
#include "Classes/menus/ShopMainScene.h"
#include "Classes/menus/WebBoardScene.h"
#include "engine/Engine.h"
#include "engine/WebView.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_MENU_PLAY = 101;
constexpr int TAG_MENU_SCORE = 102;
constexpr int TAG_MENU_SHOP = 103;
constexpr int TAG_MENU_WEBSITE = 104;
constexpr int TAG_SHEET = 1001;

constexpr Vec2 PLAY_BUTTON{320, 616};
constexpr Vec2 SCORE_BUTTON{320, 396};
constexpr Vec2 SHOP_BUTTON{320, 276};
constexpr Vec2 WEBSITE_BUTTON{320, 156};

constexpr int START_GRANT = 20000;

}  // namespace

std::shared_ptr<MainScene> MainScene::create() {
    auto layer = std::make_shared<MainScene>();
    // Initialisation is kept out of the constructor so that a failure can be reported as null.
    return layer->init() ? layer : nullptr;
}

bool MainScene::init() {
    if (!Layer::init()) return false;
    initValue();
    mainView();
    return true;
}

void MainScene::initValue() {
    // This is the root of the menus, so the back key ends the game instead of leading to another
    // screen.
    onBackKey(*this, [] { sceneManager().end(); });
    // The stored value is only a switch: whether it is 1 or 500, the wallet is set to 20000, not
    // raised by it.
    if (store().getInt(keys::START_GRANT, 0) != 0) store().setInt(keys::WALLET, START_GRANT);
    for (const auto& entry : DataSingleton::getInstance()->getValueVectorByKey(keys::ITEM_LIST)) {
        logLine("out singleton = %s", entry.c_str());
    }
}

void MainScene::mainView() {
    addChild(fileSprite("0.jpg", windowCentre()));
    // Comes before the buttons because addMenuButton builds them from frames.
    addSheetLayer(*this, "MainNode", MENU_SHEET_Z, TAG_SHEET);

    const auto callback = std::bind_front(&MainScene::touchButton, this);
    addMenuButton(*this, "b_start", PLAY_BUTTON, TAG_MENU_PLAY, callback);
    addMenuButton(*this, "b_score", SCORE_BUTTON, TAG_MENU_SCORE, callback);
    addMenuButton(*this, "b_shop", SHOP_BUTTON, TAG_MENU_SHOP, callback);
    addMenuButton(*this, "b_website", WEBSITE_BUTTON, TAG_MENU_WEBSITE, callback);

    // Loads the sounds ahead of use, so that the first one played need not wait for its file.
    for (const char* effect : sounds::EFFECTS) services().audio.preloadEffect(effect);
    services().audio.preloadMusic(sounds::MUSIC);
    bgMusicStop();
    bgMusicPlay();

    // A view without a size: the site page is fetched, and never seen.
    WebView& site = addChild(std::make_shared<WebView>());
    // Set before the load, so that it applies from the page's first script on.
    site.setScriptScheme("quorvex");
    site.load(addresses::sitePage());
}

void MainScene::touchButton(Button& sender, TouchEventType type) {
    buttonDefaultEffect();
    // A touch reports several phases; acting on Ended alone opens one screen per tap.
    if (type != TouchEventType::Ended) return;
    switch (sender.tag()) {
        case TAG_MENU_PLAY:
            logLine("touch TAG_MENU_PLAY.");
            open<PlayRobScene>(FADE, 1);
            break;
        case TAG_MENU_SCORE:
            logLine("touch TAG_MENU_SCORE.");
            // This address carries no user key, unlike the registration page that the end screen
            // opens.
            open<ScoreScene>(FADE, addresses::scoreListPage());
            break;
        case TAG_MENU_SHOP:
            logLine("touch TAG_MENU_SHOP.");
            open<ShopMainScene>(FADE, 1);
            break;
        case TAG_MENU_WEBSITE:
            logLine("touch TAG_MENU_WEBSITE.");
            open<WebBoardScene>(FADE, 1);
            break;
        default: break;
    }
}

}  // namespace game
