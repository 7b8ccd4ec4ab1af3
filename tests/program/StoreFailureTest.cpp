#include <gmock/gmock.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <random>
#include <thread>

#include "platform/storage/SqliteStore.h"
#include "tests/program/RunningGame.h"
#include "tests/support/StoreLock.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;

constexpr engine::Vec2 LEFT_ARROW{161, 768};
constexpr engine::Vec2 UP_ARROW{161, 668};
constexpr engine::Vec2 FAST{161, 268};
constexpr engine::Vec2 PLUS{470, 730};
constexpr engine::Vec2 BUY{320, 276};

/// Hears of writes to the files in a folder.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) : m_descriptor(inotify_init1(IN_CLOEXEC)) {
        inotify_add_watch(m_descriptor, folder.c_str(), IN_MODIFY);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch() { close(m_descriptor); }

    bool hearsWithin(int milliseconds) const {
        pollfd events{m_descriptor, POLLIN, 0};
        return poll(&events, 1, milliseconds) == 1;
    }

private:
    int m_descriptor;
};

class SavingGame : public testing::Test {
protected:
    SavingGame() {
        fs::create_directory(data);
        platform::SqliteStore(file).setInt("now_money", START);
    }

    /// Buys one of the item in the shop.
    static void buy(RunningGame& game, engine::Vec2 item) {
        game.click(item, "touch item1");
        game.click(PLUS, "string 0");
        game.click(BUY, "itemCnt");
    }

    static void pressEscape() {
        pause(1.5);
        VirtualDisplay::xdotool({"mousemove", "5", "5", "key", "Escape"});
    }

    /// What the store holds now.
    std::map<std::string, int> stored(std::initializer_list<const char*> keys) {
        platform::SqliteStore store(file);
        EXPECT_FALSE(store.setAside());
        std::map<std::string, int> values;
        for (const char* key : keys) values[key] = store.getInt(key, 0);
        return values;
    }

    static constexpr int START = 50000;
    VirtualDisplay display;
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    const fs::path file = data / "store.db";
};

TEST_F(SavingGame, BuysWhileTheStoreIsLockedAndTellsOfWhatIsNotSavedOnQuitting) {
    RunningGame game(data);
    game.openShop();
    std::optional<StoreLock> otherProgram(file);
    buy(game, LEFT_ARROW);
    game.await("cannot save \"item1\" yet");
    game.escapeToTitle();
    pressEscape();
    game.await("not saved yet");

    // It carries on, and writes the purchase as soon as it can.
    otherProgram.reset();
    game.await("saved the");
    pressEscape();
    game.openShop();
    buy(game, UP_ARROW);
    game.escapeToTitle();

    // Quitting twice leaves without what cannot be saved, and says so.
    otherProgram.emplace(file);
    game.openShop();
    game.escapeToTitle();
    pressEscape();
    game.await("not saved yet");
    pressEscape();
    pressEscape();
    EXPECT_EQ(game.exitCode(), 1);
    EXPECT_THAT(game.output(), HasSubstr("quitting with"));
    otherProgram.reset();

    const auto values = stored({"now_money", "item1", "item2"});
    EXPECT_GE(values.at("item1"), 1);
    EXPECT_GE(values.at("item2"), 1);
    EXPECT_EQ(values.at("now_money"), START - 1000 * (values.at("item1") + values.at("item2")));
}

TEST_F(SavingGame, KeepsAPurchaseThatWaitsWhenTheTerminalThatStartedItCloses) {
    RunningGame game(data);
    game.openShop();
    std::optional<StoreLock> otherProgram(file);
    buy(game, LEFT_ARROW);
    game.await("cannot save \"item1\" yet");
    kill(game.id(), SIGHUP);
    game.await("not saved yet");
    otherProgram.reset();
    game.await("saved the");
    kill(game.id(), SIGHUP);
    EXPECT_EQ(game.exitCode(), 0) << game.output();

    const auto values = stored({"now_money", "item1"});
    EXPECT_EQ(values.at("item1"), 1);
    EXPECT_EQ(values.at("now_money"), START - 1000);
}

TEST_F(SavingGame, StopsAtAWriteThatCanNeverBeSavedAndSaysThatWhatItShowedIsNot) {
    // As a tool of the player's might leave it.
    StoreLock(file).execute(
        "CREATE TRIGGER kept BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'kept as it is'); END");
    RunningGame game(data);
    game.openShop();
    buy(game, LEFT_ARROW);
    EXPECT_TRUE(display.showsMessage());
    VirtualDisplay::xdotool({"search", "--name", "^Morvel has stopped$"});
    VirtualDisplay::click({320, 568});
    EXPECT_EQ(game.exitCode(), 1);
    EXPECT_THAT(game.output(), AllOf(HasSubstr("morvel: cannot save"),
                                     HasSubstr(" in " + file.string() + ": kept as it is. "),
                                     HasSubstr("since it last saved is not saved")));

    const auto values = stored({"now_money", "item1"});
    EXPECT_EQ(values.at("item1"), 0);
    EXPECT_EQ(values.at("now_money"), START);
}

TEST_F(SavingGame, PaysFromTheWalletAsItIsWhenBuyingAndNotAsItWas) {
    RunningGame game(data);
    game.openShop();
    game.click(LEFT_ARROW, "touch item1");
    game.click(PLUS, "string 0");
    game.click(PLUS, "string 1");
    // Points that another copy of the game earns meanwhile.
    StoreLock(file).execute("UPDATE kv SET value = value + 7000 WHERE key = 'now_money'");
    game.click(BUY, "itemCnt");
    game.escapeToTitle();
    pressEscape();
    EXPECT_EQ(game.exitCode(), 0) << game.output();

    const auto values = stored({"now_money", "item1"});
    EXPECT_GE(values.at("item1"), 2);
    EXPECT_EQ(values.at("now_money"), START + 7000 - 1000 * values.at("item1"));
}

TEST_F(SavingGame, PlaysFromAStoreBehindALinkedFolderWhoseNumbersAreWrittenAsText) {
    // As with a home moved to another disk, and a tool that wrote the wallet as text.
    const fs::path linked = folder.path() / "linked";
    fs::create_directory_symlink(data, linked);
    StoreLock(file).execute("REPLACE INTO kv VALUES('now_money', '" + std::to_string(START) +
                            "'), ('item1', '7')");
    RunningGame game(linked / "");
    game.openShop();
    buy(game, LEFT_ARROW);
    game.escapeToTitle();
    pressEscape();
    EXPECT_EQ(game.exitCode(), 0) << game.output();

    const auto values = stored({"now_money", "item1"});
    EXPECT_EQ(values.at("item1"), 8);
    EXPECT_EQ(values.at("now_money"), START - 1000);
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2)
        << "only the store and the lock";
}

TEST_F(SavingGame, NeverGivesAnItemForNothingNorTakesPointsForNothingWhenKilledWhileBuying) {
    std::mt19937 random(std::random_device{}());
    for (int kills = 0; kills < 6; ++kills) {
        {
            RunningGame game(data);
            game.openShop();
            for (int bought = 0; bought < kills % 3; ++bought) buy(game, LEFT_ARROW);
            game.click(random() % 2 == 0 ? LEFT_ARROW : FAST, "touch item1");
            game.click(PLUS, "string 0");
            // As the purchase begins to be written, or a little later.
            const FolderWatch watch(data);
            std::vector<std::jthread> clicks;
            for (int tries = 0; tries < 10; ++tries) {
                clicks.emplace_back([] { VirtualDisplay::click(BUY); });
                if (watch.hearsWithin(2000)) break;
            }
            pause(static_cast<double>(random() % 3000) / 1e6);
            kill(game.id(), SIGKILL);
            EXPECT_EQ(game.exitCode(), -1);
        }
        const auto values = stored({"now_money", "item1", "item6"});
        ASSERT_EQ(values.at("now_money"),
                  START - 1000 * values.at("item1") - 3000 * values.at("item6"));
    }
}

}  // namespace
}  // namespace tests
