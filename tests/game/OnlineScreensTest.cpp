/*
 * Checks how a finished free-mode game posts its score and how the web pages load, scroll and
 * fail. Requests and page loads are held in http.sent and pages.loads until a test answers them,
 * so it decides when a reply comes, even after the screen has gone. A confirmed reply stores the
 * user key, which later posts and the score page's address carry. Both lists grow through a test,
 * which is why loads are addressed by index.
 */
#include "Classes/menus/ScoreScene.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

// The arguments are pasted in as raw JSON, so the caller supplies the quotes. That lets a test
// send the number 1 where the string "1" is due.
std::string reply(const std::string& complete, const std::string& code, const std::string& key) {
    return R"({"resultVo":{"completeYn":)" + complete + R"(,"resultCd":)" + code +
           R"(,"resultData":{"userKey":)" + key + "}}}";
}
// The characters &, = and ü would break a form if sent as they are, so they show whether the key
// is percent-encoded.
const std::string SUCCESS = reply(R"("Y")", R"("1")", R"("s3cret&=ü")");

class ScorePost : public Playing {
protected:
    /// Ends a free-mode game with 100 points.
    HeldHttp::Exchange post() {
        // The star right above the head gives the 100 points, and the wall behind it ends the
        // game. Sounds are emptied in between, leaving only those of the ending.
        begin(game::FREE_MODE, column("*#"));
        nextStep();
        takeSounds();
        waitFor("gameover");
        return http.sent.back();
    }
    // The fallback "none" tells a key that was never stored from one stored as empty.
    std::string storedKey() { return store.getString("userKey", "none"); }
};

TEST_F(ScorePost, AConfirmedScoreOpensItsPageAndTheKeyStaysOutOfTheLog) {
    const std::string form = "targetCd=TOLVANIBRECK&lvl=1&lvlScore=100&totalScore=100&userKey=";
    const HeldHttp::Exchange first = post();
    EXPECT_THAT(takeSounds(), ElementsAre("gameover", "music off"));
    EXPECT_THAT(at({320, 500}), ElementsAre("100"));
    EXPECT_EQ(first.request.url, "http://scores.test/ozzu/score/getMyRank.do");
    EXPECT_EQ(first.request.body, form);

    // The body decides, not the status: a confirmed reply opens the page even with 500. The page
    // comes between 0.45 and 0.6 seconds later.
    first.reply(SUCCESS, 500);
    wait(0.45);
    EXPECT_FALSE(shows("web_header"));
    wait(0.15);
    ASSERT_EQ(pages.loads.size(), 1);
    EXPECT_EQ(pages.loads[0].url,
              "http://scores.test/ozzu/score/scoreReg.do?" + form + "s3cret%26%3D%C3%BC");
    // The link covers the whole page and leads to the address with the key. Its failed load must
    // be logged without the query, since that is where the key stands.
    pages.loads[0].done(HeldPages::page(909, {{{0, 0, 640, 909}, pages.loads[0].url}}));
    wait(FRAME);
    click("page");
    wait(FRAME);
    pages.loads.at(1).done(std::nullopt);
    wait(FRAME);

    const Lines log = takeLog();
    EXPECT_THAT(log, Contains("fail Loading , url is http://scores.test/ozzu/score/scoreReg.do"));
    EXPECT_THAT(log, Not(Contains(HasSubstr("s3cret"))));
    EXPECT_EQ(post().request.body, form + "s3cret%26%3D%C3%BC");
}

TEST_F(ScorePost, AnythingElseLeavesTheScreenAndTheKeyAsTheyWere) {
    // Each body misses success by one detail: the case of Y, "01" for "1", a number for either
    // string, or no JSON at all.
    for (const std::string& body :
         {reply(R"("y")", R"("1")", R"("k")"), reply(R"("Y")", R"("01")", R"("k")"),
          reply(R"("Y")", "1", R"("k")"), reply(R"("Y")", R"("1")", "7"), std::string("<html>")}) {
        post().reply(body);
        wait(2);
        EXPECT_TRUE(shows("gameover")) << body;
        EXPECT_EQ(storedKey(), "none");
    }

    post().fail("no route");
    takeLog();
    wait(2);
    EXPECT_THAT(takeLog(), ElementsAre("rangTag completed", "response code: 0", "response failed",
                                       "error buffer: no route"));

    // An empty string is still a string, so this reply counts as confirmed and the empty key is
    // stored.
    post().reply(reply(R"("Y")", R"("1")", R"("")"));
    waitFor("web_header");
    EXPECT_EQ(storedKey(), "");
}

TEST_F(ScorePost, AKeyTooLongOrWithControlCharactersLeavesTheOldOne) {
    const std::string longest(256, 'k');
    // The doubled backslashes reach the JSON as escapes and become control characters only when it
    // is parsed. A key of 256 characters is the longest taken; 257 is refused.
    const std::vector<std::pair<std::string, std::string>> cases{
        {longest + "k", "old"}, {"a\\nb", "old"},     {"a\\tb", "old"},  {"a\\u0000b", "old"},
        {"a\\u007fb", "old"},   {"a\\u0085b", "old"}, {longest, longest}};
    for (const auto& [key, stored] : cases) {
        store.setString("userKey", "old");
        post().reply(reply(R"("Y")", R"("1")", '"' + key + '"'));
        wait(2);
        // A refused key also keeps the page from opening, so the game-over screen stays exactly
        // when the old key does.
        EXPECT_EQ(shows("gameover"), stored == "old") << key;
        EXPECT_EQ(storedKey(), stored) << key;
    }
}

TEST_F(ScorePost, AfterLeavingAReplyStoresTheKeyAndOpensNoPage) {
    // The reply comes just before leaving, during the transition, and when the screen is gone.
    for (const double delay : {-0.2, 0.1, 3.0}) {
        store.setString("userKey", "old");
        // The test keeps its own exchange, so it can still reply once the screen that posted has
        // gone.
        const HeldHttp::Exchange exchange = post();
        if (delay > 0) tap(one("b_quit").centre);
        wait(std::max(delay, 0.0));
        exchange.reply(SUCCESS);
        // These 0.2 seconds are shorter than the pause before the page opens, so the early case
        // leaves while the page is still due.
        wait(0.2);
        if (delay < 0) back();
        wait(3);
        EXPECT_TRUE(shows("b_start"));
        EXPECT_EQ(storedKey(), "s3cret&=ü");
    }
    EXPECT_THAT(pages.loads, IsEmpty());
}

using WebPages = Playing;

TEST_F(WebPages, TheTitleFetchesTheSiteUnseenAndLeadsToTheListAndTheBoard) {
    click("b_score");
    click("b_back");
    click("b_website");
    ASSERT_EQ(pages.loads.size(), 2);
    EXPECT_EQ(pages.loads[0].url,
              "http://scores.test/ozzu/score/scoreList.do?lvl=0&targetCd=TOLVANIBRECK");
    EXPECT_EQ(pages.loads[1].url, "http://board.test/ozzu/bbs/ozzuFree/bbmList.do");
    // The title sends one request each time it appears: at the start and again after b_back.
    ASSERT_EQ(http.sent.size(), 2);
    EXPECT_EQ(http.sent[1].request.url, "http://scores.test");
}

TEST_F(WebPages, APageCoversTheLoadingAnimationScrollsAndFollowsLinks) {
    // The view's top edge lies at y 1024.4; the link is 1000 pixels down the page.
    constexpr Vec2 LINK_WHEN_SCROLLED{320, 400};
    open(std::make_shared<game::ScoreScene>("http://a.test/first"));
    wait(FRAME);
    EXPECT_THAT(takeLog(), Contains("Started Loading , url is http://a.test/first"));
    // Scrolled by 400, the link's span from 1000 to 1040 lies between y 424.4 and 384.4, so a tap
    // at 400 hits it.
    pages.loads.at(0).done(HeldPages::page(1309, {{{300, 1000, 40, 40}, "http://a.test/second"}}));
    wait(FRAME);
    const Lines shown = names("");
    // Names come in drawing order, so the earlier one lies underneath.
    EXPECT_LT(std::ranges::find(shown, "effect_loading_1.png"), std::ranges::find(shown, "page"));

    // Before any scrolling the link is far below this point, so the tap must load nothing.
    tap(LINK_WHEN_SCROLLED);
    // A drag that ends on the link does not follow it, and neither it nor the wheel scrolls too
    // far.
    touch(TouchEventType::Began, {320, 130});
    touch(TouchEventType::Moved, {320, 300});
    touch(TouchEventType::Ended, LINK_WHEN_SCROLLED);
    engine::input().scroll({320, 500}, -5000);
    wait(FRAME);
    EXPECT_EQ(pages.loads.size(), 1);

    tap(LINK_WHEN_SCROLLED);
    wait(FRAME);
    EXPECT_FALSE(shows("page"));
    EXPECT_EQ(pages.loads.at(1).url, "http://a.test/second");
}

TEST_F(WebPages, APageThatFailsSaysSoInPlaceOfTheLoadingAnimation) {
    constexpr const char* TITLE = "Page unavailable";
    click("b_score");
    pages.loads.at(0).done(std::nullopt);
    wait(FRAME);
    EXPECT_FALSE(shows("effect_loading"));
    EXPECT_TRUE(shows(TITLE));
    EXPECT_THAT(takeLog(), Contains(HasSubstr("fail Loading")));

    click("b_back");
    EXPECT_TRUE(shows("b_start"));
    // Entering again starts a new load, so the animation is back and the old message gone.
    click("b_score");
    EXPECT_TRUE(shows("effect_loading"));
    EXPECT_FALSE(shows(TITLE));
    pages.loads.at(1).done(HeldPages::page(909, {{{0, 0, 640, 909}, "http://a.test/next"}}));
    wait(FRAME);
    EXPECT_TRUE(shows("page"));

    // A link that fails says so too.
    click("page");
    wait(FRAME);
    EXPECT_TRUE(shows("effect_loading"));
    pages.loads.at(2).done(std::nullopt);
    wait(FRAME);
    EXPECT_FALSE(shows("effect_loading"));
    EXPECT_TRUE(shows(TITLE));
}

TEST_F(WebPages, APageVanishesAndFallsSilentWhenItsScreenIsLeft) {
    for (const bool loadedFirst : {true, false}) {
        click("b_score");
        // The callback is kept so that it can also be called after leaving, when the page must
        // neither appear nor log anything.
        const auto done = pages.loads.back().done;
        if (loadedFirst) done(HeldPages::page(909));
        wait(FRAME);
        back();
        takeLog();
        if (!loadedFirst) done(HeldPages::page(909));
        wait(FRAME);
        EXPECT_FALSE(shows("page"));
        settle();
        EXPECT_THAT(takeLog(), IsEmpty());
    }
}

}  // namespace
}  // namespace tests
