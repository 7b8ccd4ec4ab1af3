/*
 * Checks helpers and small parts on their own: text splitting and JSON, stored lists, the wallet,
 * ads, a popup, a snake and a unit. Tests that need the store, the log or a screen run in the
 * Playing fixture under the name Foundation, the others as plain tests. Reading the log or the
 * errors also empties it, so a later check sees only what is new.
 */
#include <climits>

#include "Classes/foundation/CUButtonUtil.h"
#include "Classes/foundation/CUstringUtil.h"
#include "Classes/foundation/DataSingleton.h"
#include "Classes/foundation/IMListener.h"
#include "Classes/foundation/ScoreBoard.h"
#include "Classes/foundation/Unit.h"
#include "Classes/foundation/Views.h"
#include "Classes/unplaced/BaseDigScene.h"
#include "Classes/unplaced/Score.h"
#include "Classes/unplaced/SnakeSprite.h"
#include "Classes/unplaced/UIPopupWindow.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;
using Foundation = Playing;

TEST(Split, KeepsEmptyPiecesAndAlwaysEnds) {
    // An unfinished delimiter at the end is dropped without a piece of its own, and an empty
    // delimiter leaves the text whole.
    const std::vector<std::tuple<std::string, std::string, Lines>> cases{
        {"", ",", {""}},     {"a,,b", ",", {"a", "", "b"}}, {",a,", ",", {"", "a", ""}},
        {"a:", "::", {"a"}}, {"a::b", "::", {"a", "b"}},    {"a,b", "", {"a,b"}},
    };
    for (const auto& [text, delimiter, pieces] : cases) {
        EXPECT_EQ(CUfileUtil::split(text, delimiter), pieces) << text;
    }

    const engine::Dictionary inner{{"b", {"1::2"}}};
    const engine::Dictionary outer{{"a", {"", std::make_shared<engine::Dictionary>(inner)}}};
    EXPECT_THAT(CUfileUtil::getUserNode(outer, "a", "b"), ElementsAre("1", "2"));
    // A value that is plain text has nothing nested in it, which gives one empty piece instead of
    // an empty list.
    EXPECT_THAT(CUfileUtil::getUserNode(inner, "b", "b"), ElementsAre(""));
}

TEST(Json, TellsAnEmptyStringFromNoneAndSurvivesAnyDepth) {
    const auto read = [](const std::string& json) {
        return CUstringUtil::jsonString(json, {"a", "b"});
    };
    EXPECT_EQ(read(R"({"a":{"b":""}})"), "");
    // A parser that calls itself for each bracket could run out of stack at such a depth.
    EXPECT_EQ(read(R"({"c":)" + std::string(200000, '[') + std::string(200000, ']') +
                   R"(,"a":{"b":"deep"}})"),
              "deep");
    // No value is also the answer for one that is not a string, for a path that breaks off and for
    // anything after the end of the document, here two zero bytes.
    for (const std::string& json :
         Lines{"", "<html>", "[]", R"({"a":"b"})", R"({"a":{"b":1}})", R"({"a":{"c":"d"}})",
               R"({"a":{"b":"c"}})" + std::string(2, '\0'), std::string(1'000'000, '[')}) {
        EXPECT_EQ(read(json), std::nullopt) << json.substr(0, 20);
    }
    EXPECT_EQ(CUstringUtil::jsonParse3(R"({"a":{"b":{"c":"d"}}})", "a", "b", "c"), "d");
    EXPECT_EQ(CUstringUtil::jsonParse1(CUstringUtil::jsonWrite("", "", ""), "mainStr"), "subStr");
}

TEST_F(Foundation, ListsAreStoredJoinedByBars) {
    DataSingleton& data = *DataSingleton::getInstance();
    // A list that was never stored reads as one empty piece.
    EXPECT_THAT(data.getValueVectorByKey("list"), ElementsAre(""));
    data.setValueVectorForKey({"", "a", "", "b"}, "list");
    EXPECT_EQ(store.getString("list", ""), "|a||b");
    data.setItemAtrForKey("pair", 3, 4);
    EXPECT_THAT(data.getValueVectorByKey("pair"), ElementsAre("3", "4"));
}

TEST_F(Foundation, PointsReachTheWalletExactlyAtAnySize) {
    begin(4, column());
    const auto bar = ScoreBoard::create(4);
    // 16,777,217 is 2^24 + 1, the first whole number that a float cannot hold, so a sum made in
    // float would be off. Near the ends of int the wallet stops at the limit, and half a point is
    // dropped.
    const std::vector<std::tuple<int, float, int>> cases{{120, 100, 220},
                                                         {16'777'217, 100, 16'777'317},
                                                         {2'000'000'001, 700, 2'000'000'701},
                                                         {INT_MAX - 1, 100, INT_MAX},
                                                         {INT_MIN + 1, -100, INT_MIN},
                                                         {7, 0.5F, 7}};
    for (const auto& [before, amount, expected] : cases) {
        store.setInt("now_money", before);
        bar->addMoney(amount);
        EXPECT_EQ(stored("now_money"), expected);
    }
    // The bar counts what was added through it, whatever the wallet was set to: 100 + 100 + 700 +
    // 100 - 100, with the half dropped.
    EXPECT_EQ(bar->getMoney(), 900);

    bar->addScore(40);
    EXPECT_EQ(stored("now_score"), 40);
    EXPECT_EQ(stored("hi_score"), 40);
    EXPECT_EQ(stored("stage_Vec2_4"), 40);
}

TEST_F(Foundation, OnlyTheHomeBannerIsShownAndOnlyTheGameOverAdReloaded) {
    wait(FRAME);
    EXPECT_THAT(takeLog(), Contains("ad kit: show home"));

    IMListener listener;
    // Names are compared with their case, so these twelve calls leave just two lines in the log.
    for (const char* unit : {"home", "gameover", "Home", "GameOver"}) {
        listener.adViewDidReceiveAd(unit);
        listener.adViewWillDismissScreen(unit);
        listener.adViewDidDismissScreen(unit);
    }
    EXPECT_THAT(takeLog(), ElementsAre("ad kit: show home", "ad kit: cache gameover"));
}

TEST_F(Foundation, AGeneralPopupReportsItsButtonAndLetsOtherTouchesThrough) {
    const auto popup = UIPopupWindow::create(nullptr, fileSprite("gameover.png", {}));
    popup->setTitleString("heading");
    popup->addButton("b_plus.png", "b_plus_s.png", "", UIPopupWindow::PictureKind::File, {200, 0},
                     "", 42);
    int reported = 0;
    popup->setCallBackFunc2([&](UI_PopupWindowBase&, int result) { reported = result; });

    // Showing the popup has to turn input on again, or the tap below would be lost.
    engine::input().setEnabled(false);
    popup->showPopup(nullptr);
    EXPECT_EQ(one("heading").centre, (Vec2{320, 678}));
    // The popup is centred at (320, 568), and its button sits 200 to the right of that.
    tap({520, 568});
    EXPECT_EQ(reported, 42);

    popup->setBackgroundImage(fileSprite("pop_up.png", {}));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Already BackgroundImage")));

    touch(TouchEventType::Began, one("b_shop").centre);
    EXPECT_TRUE(shows("b_shop_s"));
    popup->closePopup();
    EXPECT_EQ(popup->getResult(), POPUP_RESULT_CLOSED);
    EXPECT_FALSE(shows("gameover"));
}

TEST_F(Foundation, TheFreeStandingSnakeWalksUntilItLeavesItsField) {
    const auto snake = SnakeSprite::createSnake(1);
    int ends = 0;
    snake->onGameOver = [&ends](void*) { ++ends; };
    open(snake);
    snake->setDirect(DIRECT_LEFT);
    snake->start();
    wait(3.0);
    EXPECT_EQ(snake->getPosition(), (Vec2{10, 310}));
    EXPECT_EQ(ends, 0);
    // In 5 s more she gets only from 10 to -10: leaving the field ends the walk where she stands,
    // and it is reported once.
    wait(5.0);
    EXPECT_EQ(snake->getPosition(), (Vec2{-10, 310}));
    EXPECT_EQ(ends, 1);
}

TEST(UnitEnergy, StopsAtZero) {
    Unit unit;
    unit.setEnergy(10);
    EXPECT_EQ(unit.subEnergy(2.5F), 7.5F);
    // The half that subEnergy() returned is cut off here.
    EXPECT_EQ(unit.getEnergy(), 7);
    EXPECT_EQ(unit.subEnergy(15), 0);
}

}  // namespace
}  // namespace tests
