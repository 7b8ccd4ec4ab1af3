#include <gmock/gmock.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <system_error>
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

    /// Waits for the window that says that the game has stopped, and closes it.
    void closeStopWindow(RunningGame& game) const {
        ASSERT_TRUE(display.showsMessage()) << game.output();
        VirtualDisplay::xdotool({"search", "--name", "^Morvel has stopped$"});
        VirtualDisplay::click({320, 568});
        EXPECT_EQ(game.exitCode(), 1);
        EXPECT_THAT(game.output(), HasSubstr("since it last saved is not saved"));
    }

    /// A store of some size, as another program may have made it.
    static void fill(const fs::path& store, int wallet, int arrows) {
        platform::SqliteStore(store).setInt("now_money", wallet);
        StoreLock(store).execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO kv SELECT 'row' || i, i FROM n; REPLACE INTO kv VALUES('item1', " +
            std::to_string(arrows) + ")");
    }

    /// Adds rows of half a page to the end of the store's table until the row that the shop adds
    /// as it opens needs a page that the file does not have. Rows added to a table go on its last
    /// page, the row that does not fit there begins a new one, and two such rows fill it.
    static void leaveNoRoomForTheTotal(const fs::path& store) {
        StoreLock lock(store);
        const auto pages = [&lock] { return std::stoi(lock.valueOf("PRAGMA page_count")); };
        const auto totalNeedsAPage = [&] {
            const int before = pages();
            lock.execute("SAVEPOINT probe; INSERT INTO kv VALUES('totMoney', 0)");
            const int after = pages();
            lock.execute("ROLLBACK TO probe; RELEASE probe");
            return after > before;
        };
        // A page of 4096 bytes has 8 of its own and 2 for each row's place in it. Of a row's 2042,
        // 4 give its length and its number, 4 the types of its values, and 6 its key.
        for (int row = 0; !totalNeedsAPage(); ++row) {
            ASSERT_LT(row, 10) << "the rows do not fill a page";
            lock.execute("INSERT INTO kv VALUES(printf('pad%03d', " + std::to_string(row) +
                         "), zeroblob(2028))");
        }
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

/// Set while the test runs again in namespaces of its own, where it may mount a disk.
constexpr const char* OWN_MOUNTS = "MORVEL_TEST_OWN_MOUNTS";

/// A disk of a few hundred KiB over the data folder, and a file that fills it.
class SmallDisk {
public:
    explicit SmallDisk(fs::path folder) : m_folder(std::move(folder)) {
        if (mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=384k,mode=0700") != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot mount a disk");
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() { umount2(m_folder.c_str(), MNT_DETACH); }

    void fill() const {
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) continue;
    }
    void makeRoom() const { fs::remove(m_folder / "filler"); }

private:
    fs::path m_folder;
};

// A size limit on files is not a full disk: a disk of its own is, which a user namespace lets any
// player mount.
TEST_F(SavingGame, WaitsOnAFullDiskTellsOfItOnQuittingAndSavesOnceThereIsRoom) {
    if (std::getenv(OWN_MOUNTS) == nullptr) {
        if (Process probe({"unshare", "-rm", "true"}); probe.exitCode() != 0) {
            GTEST_SKIP() << "the kernel lets no user namespace be made: " << probe.output();
        }
        const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
        Process again(
            {std::string(OWN_MOUNTS) + "=1", "unshare", "-rm", fs::read_symlink("/proc/self/exe"),
             std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()});
        // Its own copy of this test asks each line to come within a minute.
        EXPECT_EQ(again.exitCode(600), 0) << again.output();
        EXPECT_THAT(again.output(), HasSubstr("[  PASSED  ] 1 test."));
        return;
    }

    const SmallDisk disk(data);
    platform::SqliteStore(file).setInt("now_money", START);
    {
        RunningGame game(data);
        game.openShop();
        disk.fill();
        buy(game, LEFT_ARROW);
        game.await("cannot save \"item1\" yet: database or disk is full");
        game.escapeToTitle();
        pressEscape();
        game.await("not saved yet");
        EXPECT_TRUE(display.showsMessage());

        disk.makeRoom();
        game.await("saved the");
        pressEscape();
        pressEscape();
        EXPECT_EQ(game.exitCode(), 0) << game.output();
    }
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
    closeStopWindow(game);
    EXPECT_THAT(game.output(), AllOf(HasSubstr("morvel: cannot save"),
                                     HasSubstr(" in " + file.string() + ": kept as it is. ")));

    const auto values = stored({"now_money", "item1"});
    EXPECT_EQ(values.at("item1"), 0);
    EXPECT_EQ(values.at("now_money"), START);
}

TEST_F(SavingGame, StopsAndLeavesAFileThatAnotherProgramPutInItsPlaceOrItsAbsenceAsTheyAre) {
    struct Case {
        const char* what;
        bool remove;
        bool purchase;
    };
    const fs::path backup = folder.path() / "backup.db";
    for (const auto& [what, remove, purchase] :
         {Case{"a backup put in its place, then an item chosen to buy", false, true},
          {"a backup put in its place, then quitting", false, false},
          {"removed, then an item chosen to buy", true, true}}) {
        fill(file, 54321, 7);
        fill(backup, 99999, 2);
        const std::string backupBytes = contentsOf(backup);
        {
            RunningGame game(data);
            game.openShop();
            if (remove) {
                fs::remove(file);
            } else {
                fs::rename(backup, file);
            }
            if (purchase) {
                // The purchase popup reads the wallet as it opens, and finds the file changed.
                game.click(LEFT_ARROW, "touch item1");
            } else {
                // Quitting straight from the shop, which reads nothing more.
                kill(game.id(), SIGTERM);
            }
            closeStopWindow(game);
            EXPECT_THAT(game.output(), HasSubstr("cannot save in " + file.string())) << what;
        }

        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(data)) {
            left.insert(entry.path().filename());
        }
        if (remove) {
            EXPECT_EQ(left, std::set<std::string>{"lock"}) << what;
            fs::remove(backup);
        } else {
            EXPECT_EQ(left, (std::set<std::string>{"lock", "store.db"})) << what;
            EXPECT_EQ(contentsOf(file), backupBytes) << what;
            EXPECT_EQ(stored({"now_money", "item1"}),
                      (std::map<std::string, int>{{"item1", 2}, {"now_money", 99999}}))
                << what;
            fs::remove(file);
        }
    }
}

// As after `ulimit -f`, at the size of the file: waiting would not mend it, and it must not end the
// game unheard. The journal of the write is smaller, and so only the commit meets the limit, as it
// adds a page to the file.
TEST_F(SavingGame, StopsAtTheFirstWriteThatTheLimitOnTheSizeOfFilesRefuses) {
    fill(file, 54321, 7);
    leaveNoRoomForTheTotal(file);
    RunningGame game = withFileSizeLimit(fs::file_size(file), [&] { return RunningGame(data); });
    // The shop notes a total as it opens.
    game.openShop();
    closeStopWindow(game);
    EXPECT_THAT(game.output(),
                HasSubstr("cannot save in " + file.string() + ": disk I/O error (File too large)"));
    EXPECT_EQ(stored({"now_money", "item1"}),
              (std::map<std::string, int>{{"item1", 7}, {"now_money", 54321}}));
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
