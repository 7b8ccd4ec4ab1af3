/*
 * Drives the title, lobby, stage, item and shop screens by touches and the back key, then reads
 * the result from the names on screen, the recorded sounds and the store. Stored integers are the
 * state that the screens share, so tests write them before opening the scene that depends on them.
 * The small fixtures below wrap the route to one screen. For stages behind a video, the clip's end
 * reaches the scene through the static onAdEnd, sometimes from another thread, so those tests vary
 * the moment at which it arrives.
 */
#include <chrono>
#include <climits>
#include <thread>

#include "Classes/menus/PlayItemScene.h"
#include "Classes/menus/PlayLevelScene.h"
#include "Classes/menus/ShopMainScene.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using Menus = Playing;

// Labels are found by their text, so this must match the popup's wording exactly.
constexpr const char* UNFINISHED = "If you watch the video till the end, the stage will open. @.@";

// Each way starts on the title, which the back key of the round before has restored. Only the last
// back, pressed on the title itself, ends the program.
TEST_F(Menus, EveryScreenIsReachedFromTheTitleAndTheBackKeyReturns) {
    const std::vector<std::pair<Lines, std::string>> ways{
        {{"b_start"}, "11.jpg"},
        {{"b_start", "b_levelselect"}, "12.jpg"},
        {{"b_start", "b_levelselect", "b_lev11_"}, "pop_up"},
        {{"b_start", "b_freemode"}, "13.jpg"},
        {{"b_shop", "b_buyitem3"}, "item3_detail"},
        {{"b_score"}, "web_header"},
        {{"b_website"}, "web_header"}};
    for (const auto& [buttons, picture] : ways) {
        for (const std::string& button : buttons) click(button);
        EXPECT_TRUE(shows(picture)) << picture;
        takeSounds();
        back();
        // The transition takes one second: input is still refused one frame before its end and
        // accepted on the next frame.
        wait(1 - FRAME);
        EXPECT_FALSE(takesInput());
        wait(FRAME);
        EXPECT_EQ(screen().front().name, "0.jpg");
        EXPECT_THAT(takeSounds(), ElementsAre("music off", "music on"));
    }
    EXPECT_EQ(audio.volume, 0.5F);
    EXPECT_FALSE(engine::sceneManager().hasEnded());
    back();
    EXPECT_TRUE(engine::sceneManager().hasEnded());
}

TEST_F(Menus, AButtonClicksOnEveryEventAndActsOnlyOnARelease) {
    takeSounds();
    touch(TouchEventType::Began, one("b_start").centre);
    // The finger leaves the button before it lifts. All three events sound, but the release lies
    // elsewhere, so the title stays.
    touch(TouchEventType::Moved, {5, 5});
    touch(TouchEventType::Ended, {5, 5});
    wait(2);
    EXPECT_THAT(takeSounds(), ElementsAre("button", "button", "button"));
    EXPECT_TRUE(shows("b_start"));
}

TEST_F(Menus, TheSoundSwitchSilencesAllButThePurchasePopup) {
    store.setInt("is_sound", 2);
    takeSounds();
    click("b_shop");
    click("b_buyitem1.png");
    EXPECT_THAT(takeSounds(), IsEmpty());
    click("b_minus");
    // The popup is still open here, so the two sounds expected below belong to b_minus and to the
    // back key.
    back();
    EXPECT_THAT(takeSounds(), ElementsAre("button", "button"));
}

TEST_F(Menus, TheLobbyTellsItsStoryOpensTheStoreAndItsBackgroundLeadsBack) {
    store.setInt("start_money", 1);
    click("b_start");
    EXPECT_EQ(one("story_").name, "story_4.png");
    // The pictures change with time: story_4.png comes first, and four seconds later story_1.png
    // stands in its place.
    wait(4);
    EXPECT_EQ(one("story_").name, "story_1.png");
    click("b_fullversion");
    EXPECT_THAT(openedUrls, ElementsAre("http://store.test/details?id=com.ozzu.mmorvel"));
    click("story_");
    EXPECT_TRUE(shows("b_start"));
    EXPECT_EQ(stored("now_money"), 20000);
}

class StageSelect : public Playing {
protected:
    void choose(int stage) {
        open(std::make_shared<PlayLevelScene>(1));
        // Names are matched by their beginning. The closing underscore keeps stage 1 from also
        // matching b_lev12_ and its like.
        click(engine::format("b_lev%d_", stage));
        wait(0.5);
    }
};
using VideoGate = StageSelect;

TEST_F(StageSelect, MarksTheStagePlayedLastOrElseTheFirst) {
    store.setInt("stage_Vec2_17", 1);
    // Stage 17 has its stage_Vec2 entry set and shows the nc picture, while 26 has none and shows
    // c. The values 0, 27 and -194 name no stage, so the mark falls back to stage 1.
    for (const auto& [recent, button] : {std::pair(17, "b_lev17_nc.png"),
                                         {26, "b_lev26_c.png"},
                                         {0, "b_lev1_c.png"},
                                         {27, "b_lev1_c.png"},
                                         {-194, "b_lev1_c.png"}}) {
        store.setInt("nowStage", recent);
        open(std::make_shared<PlayLevelScene>(1));
        EXPECT_THAT(at(one("recent").centre), ElementsAre(button, "recent.png"));
    }
    click("b_locked");
    // Pressing a lock opens nothing: all 14 are still there.
    EXPECT_EQ(all("b_locked").size(), 14);
}

TEST_F(StageSelect, LeadsToAll26Stages) {
    for (int stage = 1; stage <= LAST_STAGE; ++stage) {
        choose(stage);
        // Stages above 10 first ask for a video. The wait of 5.2 seconds outlasts the clip, and
        // settle lets the change of scene finish.
        if (stage > 10) {
            click("proceed");
            wait(5.2);
            settle();
        }
        // These two stages put the item choice in between, which b_play leaves without picking
        // anything.
        if (stage == 15 || stage == 16) click("b_play");
        EXPECT_TRUE(shows(engine::format("story%d.png", stage))) << stage;
        EXPECT_EQ(stored("golView"), 0);
    }
}

TEST_F(VideoGate, AClipEndedEarlyOpensNothingAndTheNextOneStillCan) {
    choose(12);
    takeSounds();
    // The popup lies over the stage buttons, so this press must not even make a sound.
    click("b_lev1_");
    EXPECT_THAT(takeSounds(), IsEmpty());

    for (const bool byKey : {true, false}) {
        click("proceed");
        // This stops just short of the clip's end, so that both the back key and the × cut it off
        // early.
        wait(4.9);
        tap({100, 176});
        byKey ? back() : click("×");
        wait(3);
        EXPECT_TRUE(shows(UNFINISHED));
        click("OK");
        // The next choice is stage 13. The full clip after the loop must open that one, not stage
        // 12, whose clip was cut off.
        click("b_lev13_");
        wait(0.5);
    }
    click("proceed");
    waitFor("story13.png");
}

TEST_F(VideoGate, AResultThatComesAfterLeavingReplacesNothing) {
    for (const bool toTitle : {true, false}) {
        choose(12);
        click("proceed");
        back();
        wait(FRAME);
        click("OK");
        toTitle ? back() : tap(one("b_lev2_").centre);
        // The stored times now say that the clip was watched in full, so only having left can keep
        // the late result from opening stage 12.
        store.setInt("playTime", stored("videoLength"));
        // The report comes from a thread other than the game's, but join ends it before the next
        // frame runs, so the order is fixed.
        std::jthread(PlayLevelScene::onAdEnd, true).join();
        wait(3);
        EXPECT_TRUE(shows(toTitle ? "b_start" : "story2.png"));
    }
}

TEST_F(VideoGate, ProceedWorksAfterAStrayResultHasStoppedThePoll) {
    choose(20);
    // A length of 30 seconds makes the stray result count as a clip that was not finished, hence
    // the message awaited below.
    store.setInt("videoLength", 30);
    const std::jthread javaSide(PlayLevelScene::onAdEnd, true);
    // The poll runs while the other thread reports, which it does at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shows(UNFINISHED) && std::chrono::steady_clock::now() < deadline) wait(0.1);
    // The deadline above is in real time, because the other thread does not follow the game's
    // clock. If the message never came, the clicks below would have nothing to press.
    ASSERT_TRUE(shows(UNFINISHED));
    click("OK");
    click("proceed");
    waitFor("story20.png");
}

TEST_F(VideoGate, AWholeClipOpensItsOwnStageWhateverIsTappedAsItEnds) {
    // Six starting offsets of one frame each shift the clip against the scene's own timing, so its
    // end is met at different points.
    for (int phase = 0; phase < 6; ++phase) {
        choose(12);
        wait(phase * FRAME);
        click("proceed");
        wait(5);
        // A tap and the back key arrive in each of 20 frames around the clip's end. None of them
        // may cancel stage 12 or put another in its place.
        for (int frame = 0; frame < 20; ++frame, wait(FRAME)) {
            tap({60, 636});
            back();
        }
        settle();
        EXPECT_TRUE(shows("story12.png")) << phase;
    }
}

TEST_F(VideoGate, AResultThatNobodyWaitedForOpensNothing) {
    open(std::make_shared<PlayLevelScene>(1));
    // No clip is running, so this result must be dropped. If it were kept, the popup for stage 26
    // would take it and open the stage unwatched.
    PlayLevelScene::onAdEnd(true);
    click("b_lev26_");
    wait(3);
    EXPECT_TRUE(shows("proceed"));
}

class ItemChoice : public Playing {
protected:
    void pick(int item) {
        click(engine::format("b_item%d_1", item));
        wait(0.2);
    }
    // The count is the second thing at the button's centre, above the picture. With no label
    // there, at(1) throws.
    std::string count(int item) { return at(one(engine::format("b_item%d_1", item)).centre).at(1); }
    Lines tray() {
        Lines picks;
        // The tray has five places, 60 apart. Cutting six characters from each end of a name
        // leaves the number: b_item10_3.png has 14 characters, so substr(6, 2) gives 10.
        for (int x = 200; x <= 440; x += 60) {
            for (const std::string& name : at(engine::pointAt(x, 150))) {
                if (name.starts_with("b_item")) picks.push_back(name.substr(6, name.size() - 12));
            }
        }
        return picks;
    }
};

TEST_F(ItemChoice, PicksGoIntoTheGameLatestFirstAndOnlyThenLeaveTheStock) {
    for (const int item : {3, 7, 9}) store.setInt(engine::format("item%d", item), 2);
    // A negative stock counts as none, and the store holds 0 for it once the game has started.
    store.setInt("item1", -4);
    open(std::make_shared<PlayItemScene>(1));

    pick(1);
    EXPECT_TRUE(shows("noitem_1"));
    // The third 3 is refused because only two are in stock, and the last 9 because five picks fill
    // the tray.
    for (const int item : {3, 3, 3, 7, 9, 7, 9}) pick(item);
    EXPECT_THAT(tray(), ElementsAre("3", "3", "7", "9", "7"));
    EXPECT_EQ(count(9), "\n\n1");

    // The second is given back while the others are still moving up.
    tap({200, 150});
    tap({260, 150});
    wait(1);
    pick(9);
    EXPECT_THAT(tray(), ElementsAre("7", "9", "7", "9"));
    EXPECT_FALSE(shows("noitem"));
    // Picks are only counted on the screen. The stock is written when b_play starts the game.
    EXPECT_EQ(stored("item7"), 2);

    click("b_play");
    // The tray's order is turned round: the last pick, 9, takes slot 1 and the first, 7, takes
    // slot 4.
    EXPECT_THAT(at(itemSlot(1)), ElementsAre("b_item9_3.png"));
    EXPECT_THAT(at(itemSlot(4)), ElementsAre("b_item7_3.png"));
    EXPECT_EQ((std::array{stored("item1"), stored("item3"), stored("item7"), stored("item9")}),
              (std::array{0, 2, 0, 0}));
}

TEST_F(ItemChoice, LeavingOrARefusedStageSpendsNothing) {
    store.setInt("item5", 1);
    // An empty stage file makes the game refuse stage 15, so b_play ends on the title just as
    // itemselected does.
    assets.replaced["stageList15.plist"] = {};
    for (const char* wayOut : {"itemselected", "b_play"}) {
        open(std::make_shared<PlayItemScene>(15));
        pick(5);
        click(wayOut);
        EXPECT_TRUE(shows("b_start"));
        EXPECT_EQ(stored("item5"), 1);
    }
}

class Shop : public Playing {
protected:
    // The wallet is stored before the shop opens. The order starts at 0, and each tap on the plus
    // asks for one more.
    void offer(int item, int wallet, int plusTaps) {
        store.setInt("now_money", wallet);
        open(std::make_shared<ShopMainScene>(1));
        click(engine::format("b_buyitem%d.png", item));
        for (int taps = 0; taps < plusTaps; ++taps) tap({470, 730});
    }
    /// The quantity and the cost.
    std::string order() { return at({360, 700}).back() + " " + at({200, 582}).back(); }
};

TEST_F(Shop, SellsWhatTheWalletPaysFor) {
    store.setInt("item1", 4);
    // At 1000 apiece, 2000 pays for two. The third tap changes nothing but brings up nopoint for
    // less than half a second.
    offer(1, 2000, 3);
    EXPECT_EQ(order(), "2 -2000");
    EXPECT_TRUE(shows("nopoint"));
    wait(0.5);
    EXPECT_FALSE(shows("nopoint"));

    click("b_get");
    EXPECT_EQ(stored("item1"), 6);
    EXPECT_EQ(stored("now_money"), 0);
    EXPECT_THAT(at({321, 882}), ElementsAre("0"));
    EXPECT_THAT(at({161, 768}), ElementsAre("b_buyitem1.png", " 6"));

    // The wallet is now empty, so plus cannot raise the order, and minus must not take it below 0.
    click("b_buyitem2.png");
    click("b_plus");
    click("b_minus");
    EXPECT_EQ(order(), "0 -0");
}

TEST_F(Shop, HasItsPricesAndSellsTheLastTwoItemsOnlyOnceFound) {
    click("b_shop");
    EXPECT_EQ(all("b_buyitem_lock").size(), 2);
    EXPECT_EQ(stored("totMoney"), 5000);

    store.setInt("stageItem10", 1);
    store.setInt("stageItem11", 1);
    constexpr std::array THOUSANDS{1, 1, 1, 1, 5, 3, 5, 6, 6, 7, 7};
    for (int item = 1; item <= ITEM_COUNT; ++item) {
        // The wallet covers far more than 99 of the dearest item, 693,000, so it is the limit of
        // 99 that stops the 101 taps.
        offer(item, 9'999'999, 101);
        EXPECT_EQ(order(), engine::format("99 -%d", 99'000 * THOUSANDS.at(item - 1)));
        click("item");
        EXPECT_FALSE(shows("convert2"));
        EXPECT_EQ(stored("now_money"), 9'999'999);
    }
}

TEST_F(Shop, NeverChargesForItemsThatTheStockCannotHold) {
    // With room for one more, an order of three adds one and costs 1000, leaving 4000. A stock of
    // -7 counts as 0, so all three are added and 3000 is paid.
    for (const auto& [before, expected, wallet] :
         {std::tuple(INT_MAX - 1, INT_MAX, 4000), {-7, 3, 2000}}) {
        store.setInt("item2", before);
        offer(2, 5000, 3);
        click("b_get");
        EXPECT_EQ(stored("item2"), expected);
        EXPECT_EQ(stored("now_money"), wallet);
    }
}

}  // namespace
}  // namespace tests
