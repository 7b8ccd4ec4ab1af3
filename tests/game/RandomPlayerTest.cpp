// A player who does anything at any moment. MORVEL_MINUTES sets how much game time each seed gets.

#include <cstdlib>
#include <random>
#include <set>

#include "Classes/menus/PlayLevelScene.h"
#include "tests/game/Playing.h"

namespace tests {
namespace {

using namespace game;

constexpr int START_WALLET = 300'000;
// In item order, so item 1 is at index 0. A price changed in the shop must be changed here too, or
// checkWallet fails.
constexpr std::array PRICES{1000, 1000, 1000, 1000, 5000, 3000, 5000, 6000, 6000, 7000, 7000};
// What each seed has to come across. Only these names enter seen, so a difference at the end means
// that one was not reached.
const std::set<std::string> LANDMARKS{
    "0.jpg",        "3.jpg",      "11.jpg",       "12.jpg",         "13.jpg", "14.jpg",
    "convert2.png", "pop_up.png", "gameover.png", "levelclear.png", "page",   "OK"};

class RandomPlayer : public testing::TestWithParam<int>, public Game {
protected:
    // The game and the player draw from the same test parameter, so the seed fixes the choices of
    // both.
    RandomPlayer() : Game(GetParam()), m_random(GetParam()) {
        store.setInt("now_money", START_WALLET);
        // Chance would hardly ever win a real board.
        for (int stage = 1; stage <= LAST_STAGE; stage += 2) setBoard(stage, column("*JA*B*J**"));
        setBoard(FREE_MODE, column("*.*#"));
    }

    void act() {
        // Each limit includes the ones before it: 45 in 100 go to a tap on something, 15 to a tap
        // anywhere, and the last 17 to answering requests.
        const int dice = below(100);
        if (dice < 45)
            tap(onSomething());
        else if (dice < 60)
            tap(anywhere());
        else if (dice < 75)
            touch(static_cast<TouchEventType>(below(4)), onSomething(), below(3));
        else if (dice < 76)
            back();
        else if (dice < 78)
            engine::input().scroll(anywhere(), static_cast<float>(below(900) - 450));
        else if (dice < 80)
            stall(below(5000) / 1000.0);
        else if (dice < 82)
            visitBackground();
        else if (dice < 83)
            PlayLevelScene::onAdEnd(below(4) != 0);
        else
            answerSomething();
    }

    void pass() {
        // The nested draw favours short pauses. It gives 0 to 39, and the loop runs once more than
        // that, so at least one frame passes.
        for (int frames = below(below(40) + 1); frames >= 0; --frames) {
            wait(FRAME);
            // Counts only unbroken time without input. Any frame that takes input sets it back to
            // 0.
            m_deafFor = takesInput() ? 0 : m_deafFor + FRAME;
            ASSERT_LE(m_deafFor, 3);
        }
    }

    /// Earnings are read from the score bar's log, and spending from the growth of the stock.
    void checkWallet() {
        for (const std::string& line : takeLog()) {
            if (!line.starts_with("mMoney = ")) continue;
            const int points = std::stoi(line.substr(line.rfind(' ')));
            // A new game takes the points back to 0, and max ignores that fall: 300, 0, 100 adds 0
            // and then 100.
            m_expectedWallet += std::max(points - std::exchange(m_points, points), 0);
        }
        for (int item = 0; item < ITEM_COUNT; ++item) {
            const int stock = stored(engine::format("item%d", item + 1));
            // Three more of item 1 take 3000 off. Items used up lower the stock and change
            // nothing.
            m_expectedWallet -=
                PRICES.at(item) * std::max(stock - std::exchange(m_stock.at(item), stock), 0);
        }
        ASSERT_EQ(stored("now_money"), m_expectedWallet);
        ASSERT_GE(m_expectedWallet, 0);
        takeSounds();
        audio.preloaded.clear();
    }

    std::set<std::string> seen;

private:
    // The limit must be at least 1, or the range would be empty.
    int below(int limit) { return std::uniform_int_distribution(0, limit - 1)(m_random); }
    Vec2 anywhere() { return engine::pointAt(below(680) - 20, below(1176) - 20); }

    /// Mostly a button, since those lead on.
    Vec2 onSomething() {
        // The random point keeps the list from ever being empty, as below requires.
        std::vector<Vec2> targets{anywhere()};
        for (const Seen& thing : screen()) {
            if (LANDMARKS.contains(thing.name)) seen.insert(thing.name);
            if (thing.name == "OK") return thing.centre;
            // Buttons gathered so far lie beneath the popup, so they are dropped and only those
            // drawn after it count.
            if (thing.name == "stopped.png" || thing.name == "pop_up.png") targets.resize(1);
            if (thing.name.starts_with("b_") || thing.name.starts_with("proceed"))
                targets.push_back(thing.centre);
        }
        return targets[below(static_cast<int>(targets.size()))];
    }

    void visitBackground() {
        engine::Application::instance()->onBackground();
        stall(below(100));
        engine::Application::instance()->onForeground();
    }

    void answerSomething() {
        // The list is emptied before the replies go out, so each request is answered once and new
        // ones wait for a later turn.
        for (const auto& exchange : std::exchange(http.sent, {})) {
            if (below(4) == 0) {
                exchange.fail("cut off");
            } else {
                exchange.reply(
                    R"({"resultVo":{"completeYn":"Y","resultCd":"1","resultData":{"userKey":"k"}}})");
            }
        }
        for (const auto& load : std::exchange(pages.loads, {})) {
            load.done(below(4) == 0 ? std::nullopt
                                    : std::optional(HeldPages::page(
                                          1200, {{{0, 0, 640, 300}, "http://a.test"}})));
        }
    }

    std::mt19937 m_random;
    double m_deafFor = 0;
    int m_expectedWallet = START_WALLET;
    int m_points = 0;
    std::array<int, ITEM_COUNT> m_stock{};
};

TEST_P(RandomPlayer, BreaksNothingIsNeverIgnoredForLongAndLosesNoPoint) {
    const char* minutes = std::getenv("MORVEL_MINUTES");
    const double end = 60 * (minutes != nullptr ? std::stod(minutes) : 30);
    // A failed ASSERT only leaves the helper it stands in, so the loop has to look for failures
    // itself.
    while (now() < end && !HasFailure()) {
        act();
        pass();
        checkWallet();
    }
    EXPECT_EQ(seen, LANDMARKS);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayer, testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace tests
