/*
 * Exercises a key and value store kept in an SQLite file, mostly by putting the file, its side
 * files or its folder into some state and checking what the store then answers, reports and leaves
 * on disk. Other programs are played by separate SQLite connections, held locks and direct changes
 * to the folder. Work that could hang, or that needs an ordinary user's rights, runs in a forked
 * child that answers through a pipe. Many tests close one store and open another on the same file,
 * since only that shows what was really saved and not merely remembered.
 */
#include "platform/storage/SqliteStore.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "platform/storage/OwnFilesLayer.h"
#include "tests/support/EndWithParent.h"
#include "tests/support/ForeignSideFiles.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TempFolder.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using platform::SqliteStore;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

/// Buys one item for 1000 points, as the shop does.
void buy(engine::KeyValueStore& store, const std::string& item) {
    // The item is captured by value because the work may outlive this call: when the file is
    // locked, the store keeps it and runs it again later on the values it then finds.
    store.transact([item](engine::KeyValueStore& stored) {
        stored.setInt(item, stored.getInt(item, 0) + 1);
        stored.setInt("now_money", stored.getInt("now_money", 0) - 1000);
    });
}

/// Runs `work` in a process of its own, as `player` if one is given, and returns what it returned,
/// or why it did not within the time, so that a test that SQLite would keep waiting fails at once.
std::string inAProcess(const std::function<std::string()>& work, int patienceMs = 10'000,
                       const passwd* player = nullptr) {
    // The child writes its answer into `channel[1]` and the parent reads it from `channel[0]`.
    // Each side closes the end that it does not use.
    std::array<int, 2> channel{};
    if (pipe(channel.data()) != 0) return "no pipe";
    // Taken before the fork, because in the child `getpid` would give the child's own number.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The order matters: once `setuid` has given up root, the process may no longer change its
        // groups.
        if (player != nullptr && (setgroups(0, nullptr) != 0 || setgid(player->pw_gid) != 0 ||
                                  setuid(player->pw_uid) != 0)) {
            _exit(1);
        }
        // After the change of user, which undoes the request.
        if (!endWithParent(parent)) _exit(1);
        const std::string said = work();
        // `_exit` leaves without running exit handlers or flushing buffers copied from the parent,
        // so the child cannot print the test program's output a second time.
        _exit(write(channel[1], said.data(), said.size()) < 0 ? 1 : 0);
    }
    // While the parent held the writing end open, `read` would never report the end, and the loop
    // below would run until its patience was spent.
    close(channel[1]);
    std::string said;
    std::array<char, 4096> buffer{};
    pollfd heard{channel[0], POLLIN, 0};
    // The patience counts anew for each piece of the answer. When the child ends, `poll` wakes as
    // well, and `read` then returns 0.
    while (poll(&heard, 1, patienceMs) == 1) {
        const ssize_t length = read(channel[0], buffer.data(), buffer.size());
        if (length <= 0) break;
        said.append(buffer.data(), length);
    }
    close(channel[0]);
    // With `WNOHANG`, 0 means that the child has not ended. It is killed, and whatever it had said
    // so far is kept behind the complaint.
    if (waitpid(child, nullptr, WNOHANG) == 0) {
        kill(child, SIGKILL);
        said = "still waiting after " + std::to_string(patienceMs / 1000) + " s: " + said;
    }
    // Collects a child that was just killed. If the call above has already collected it, no such
    // child is left and this returns at once.
    waitpid(child, nullptr, 0);
    return said;
}

/// Runs `work` as `inAProcess` does, as a player who is not root: as root, the kernel lets any
/// file be written.
std::string asAPlayer(const fs::path& folder, const std::function<std::string()>& work) {
    // A null player means that the tests already run as an ordinary user, and then no owner is
    // changed.
    const passwd* player = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    if (player != nullptr) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // `lchown` changes a link itself and not the file that it points to, which may lie
            // outside the folder.
            lchown(entry.path().c_str(), player->pw_uid, player->pw_gid);
        }
        // The iterator leaves out the folder itself, and the player needs it too, since SQLite
        // makes and deletes side files in it.
        chown(folder.c_str(), player->pw_uid, player->pw_gid);
    }
    return inAProcess(work, 10'000, player);
}

class Store : public testing::Test {
protected:
    // Opens a connection of its own and closes it again, so to a store that is open this acts as
    // another program would.
    void execute(const char* sql) const {
        sqlite3* database = nullptr;
        sqlite3_open(file.c_str(), &database);
        EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(database);
    }

    void emptyFolder() const {
        for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry);
    }

    TempFolder folder;
    // Declared after `folder`, whose path it is built from.
    const fs::path file = folder.path() / "store.db";
};

TEST_F(Store, KeepsValuesByTypeForItsOwnerOnly) {
    // The explicit length 23 keeps what follows the zero byte: 20 characters, the zero, and two
    // bytes for the last letter. A store that pasted keys into its SQL, or stopped at a zero,
    // would fail on it.
    const std::string awkward("'; DROP TABLE kv; --\0ü", 23);
    {
        SqliteStore store(file);
        store.setInt("number", -5);
        store.setString("digits", "12");
        // As a score server may give the player's key.
        store.setString("userKey", "98765432109");
        EXPECT_EQ(store.getInt("digits", 0), 12);
        store.setString(awkward, awkward);
        store.setString("empty", "");
        // Looked at while the store is open, so that side files that exist only then are checked
        // as well as the store.
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            EXPECT_EQ(entry.status().permissions(), fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    execute("INSERT INTO kv VALUES('real', 3.0)");

    SqliteStore store(file);
    EXPECT_EQ(store.getInt("number", 1), -5);
    EXPECT_EQ(store.getString(awkward, ""), awkward);
    EXPECT_EQ(store.getString("empty", "default"), "");
    EXPECT_EQ(store.getInt("unwritten", 1), 1);
    // A number does not turn into a text when it is asked for as one: the default comes back. The
    // other way round works, as "12" reads as 12.
    EXPECT_EQ(store.getString("number", "default"), "default");
    EXPECT_EQ(store.getInt("digits", 0), 12);
    EXPECT_EQ(store.getString("userKey", ""), "98765432109");
    // SQLite counts 3.0 and 3 as equal, yet the write over the real must succeed and read back as
    // a whole number.
    store.setInt("real", 3);
    EXPECT_EQ(store.getInt("real", 1), 3);
    EXPECT_FALSE(store.failure());
}

TEST_F(Store, SetsADamagedFileAsideAndBeginsAfresh) {
    // The temporary store is closed at the end of the statement, so the file can then be read and
    // replaced as a whole.
    SqliteStore(file).setInt("now_money", 700);
    const std::string sound = contentsOf(file);
    const std::string header = sound.substr(0, 4096);

    std::set<fs::path> kept;
    // Three kinds of damage: no database at all, a file cut after its first 4096 bytes, and one of
    // the right length whose remainder is overwritten.
    for (const std::string& damaged : {std::string("not a database at all"), header,
                                       header + std::string(sound.size() - header.size(), 'x')}) {
        folder.write("store.db", damaged);
        SqliteStore store(file);
        ASSERT_TRUE(store.setAside());
        // The set must reach three names, which shows that a later damaged file does not replace
        // one that was set aside before.
        kept.insert(*store.setAside());
        EXPECT_EQ(fs::file_size(*store.setAside()), damaged.size());
        EXPECT_EQ(store.getInt("now_money", 0), 0);
        store.setInt("now_money", 1);
        EXPECT_EQ(store.getInt("now_money", 0), 1);
    }
    EXPECT_EQ(kept.size(), 3);
    EXPECT_FALSE(SqliteStore(file).setAside());
}

TEST_F(Store, ReportsAWriteThatWaitsWithoutItsValue) {
    SqliteStore store(file);
    const RecordedErrors errors;
    {
        // Holds the file so that the write has to wait. The report must name the key, but its
        // value is the player's secret and must not appear.
        const StoreLock other(file);
        store.setString("userKey", "secret");
    }

    EXPECT_THAT(errors.lines, ElementsAre(AllOf(HasSubstr("userKey"), Not(HasSubstr("secret")))));
    EXPECT_EQ(store.getString("userKey", ""), "secret");
    // A later write takes the waiting one along: the second store finds both, with no call to
    // `retryWaiting`.
    store.setInt("later", 1);
    SqliteStore again(file);
    EXPECT_EQ(again.getInt("later", 0), 1);
    EXPECT_EQ(again.getString("userKey", ""), "secret");
}

TEST_F(Store, KeepsWhatALockedFileCannotTakeUntilItCan) {
    SqliteStore store(file);
    store.setInt("now_money", 50000);
    const RecordedErrors errors;
    {
        StoreLock other(file);
        const auto start = std::chrono::steady_clock::now();
        // The purchase is applied at once to the values in memory, 50000 - 1000 = 49000, and kept
        // to be run again on the file.
        buy(store, "item1");
        store.setInt("nowStage", 3);
        store.setInt("nowStage", 4);
        // The store must give up on a locked file quickly, because the caller would stand still
        // while it waited.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
            << "waited for the lock";
        EXPECT_EQ(store.getInt("item1", 0), 1);
        EXPECT_EQ(store.getInt("now_money", 0), 49000);
        EXPECT_EQ(store.getInt("nowStage", 0), 4);
        store.retryWaiting();
        // Meanwhile the other program earns.
        other.execute("UPDATE kv SET value = value + 5000 WHERE key = 'now_money'");
    }
    EXPECT_THAT(errors.lines, Contains(HasSubstr("cannot save \"item1\"")));

    // The waiting purchase is run again on the file's value, not on the one shown before: 55000 -
    // 1000 = 54000. Then this one takes it to 53000, and the other program's 5000 are not lost.
    buy(store, "item2");
    {
        SqliteStore again(file);
        for (const auto& [key, value] :
             {std::pair("item1", 1), {"item2", 1}, {"now_money", 53000}, {"nowStage", 4}}) {
            EXPECT_EQ(again.getInt(key, 0), value) << key;
        }
    }

    // With no write after it, the frame loop's retries write it.
    std::optional<StoreLock> other(file);
    store.setInt("nowStage", 5);
    other.reset();
    // Each look opens a new store, so it sees only what is in the file. There are at most 100
    // tries, 20 ms apart.
    for (int tries = 0; tries < 100 && SqliteStore(file).getInt("nowStage", 0) != 5; ++tries) {
        store.retryWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(SqliteStore(file).getInt("nowStage", 0), 5);
    // The result is the number of writes that still wait.
    EXPECT_EQ(store.saveWaiting(), 0);
}

TEST_F(Store, APurchaseKeepsItsPlaceAmongTheWritesThatWait) {
    SqliteStore store(file);
    store.setInt("now_money", 50000);
    const RecordedErrors errors;
    // This writes a finished sum, not a difference, so its place relative to a waiting purchase
    // decides the result.
    const auto earn = [&store] { store.setInt("now_money", store.getInt("now_money", 0) + 100); };
    {
        const StoreLock other(file);
        // In order the file gets 50100, then 49100, then 49200. If the purchase were run after
        // both sums, it would end at 48200.
        earn();
        buy(store, "item1");
        earn();
        EXPECT_EQ(store.getInt("now_money", 0), 49200);
    }
    EXPECT_THAT(errors.lines, Contains(HasSubstr("cannot save \"now_money\" yet")));
    EXPECT_EQ(store.saveWaiting(), 0);
    SqliteStore again(file);
    EXPECT_EQ(again.getInt("now_money", 0), 49200);
    EXPECT_EQ(again.getInt("item1", 0), 1);
}

TEST_F(Store, SetsALinkAsideAndLeavesWhatItPointsToAlone) {
    const fs::path target = folder.write("elsewhere", "somebody else's file");
    constexpr auto READABLE = fs::perms(0644);
    fs::permissions(target, READABLE);
    const fs::path nothing = folder.path() / "nothing";
    // The second link points to a file that does not exist. Opening through it would create that
    // file, which the last check rules out.
    for (const fs::path& pointee : {target, nothing}) {
        fs::create_symlink(pointee, file);
        {
            SqliteStore store(file);
            ASSERT_TRUE(store.setAside());
            // The link itself was moved, so it still names its target, and the store began a new
            // plain file in its place.
            EXPECT_EQ(fs::read_symlink(*store.setAside()), pointee);
            store.setInt("now_money", 1);
            EXPECT_EQ(SqliteStore(file).getInt("now_money", 0), 1);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        // Clears the store for the next link. The link set aside stays, so the next one has to get
        // another name.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    }
    EXPECT_EQ(contentsOf(target), "somebody else's file");
    EXPECT_EQ(fs::status(target).permissions(), READABLE);
    EXPECT_FALSE(fs::exists(nothing));
}

TEST_F(Store, FollowsLinksInTheFoldersAboveTheFile) {
    // As with a home on a second disk, a linked ~/.local/share, or a data folder given by a link.
    fs::create_directories(folder.path() / "disk/home/share");
    // A relative target is resolved from the folder that holds the link, not from the working
    // folder. The next link has an absolute target, so both kinds are met.
    fs::create_directory_symlink("disk/home", folder.path() / "home");
    fs::create_directory_symlink(folder.path() / "home/share", folder.path() / "share");
    const fs::path real = folder.path() / "disk/home/share/store.db";
    SqliteStore(real).setInt("now_money", 700);

    int earned = 0;
    for (const fs::path& linked : {folder.path() / "home/share/store.db",
                                   folder.path() / "share/store.db", fs::path("share/store.db")}) {
        const fs::path working = fs::current_path();
        // The last of the three paths is relative and is found only from here. The inner block
        // closes the store before the working folder is changed back.
        fs::current_path(folder.path());
        {
            SqliteStore store(linked);
            EXPECT_FALSE(store.setAside()) << linked;
            EXPECT_EQ(store.getInt("now_money", 0), 700 + earned) << linked;
            // Each path adds one to the same wallet: 701, 702, 703. A store that took a link for
            // another file would not find the sum of the last round.
            store.setInt("now_money", 700 + ++earned);
        }
        fs::current_path(working);
    }
    EXPECT_EQ(SqliteStore(real).getInt("now_money", 0), 703);
    for (const auto& entry : fs::directory_iterator(real.parent_path())) {
        // Nothing else may be left beside the real file: no side file after closing, and no copy
        // set aside.
        EXPECT_EQ(entry.path().filename(), "store.db");
    }
}

TEST_F(Store, RefusesAFileThatIsNotDamagedButCannotServeAndLeavesItAsItIs) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    // The usual limit is kept so that it can be put back after each case. Without ignoring
    // `SIGXFSZ`, a write beyond the limit would end the test program and not just fail.
    rlimit normal{};
    getrlimit(RLIMIT_FSIZE, &normal);
    std::signal(SIGXFSZ, SIG_IGN);
    // Lives outside the cases, because the lock must last from `make` until the store has tried to
    // open the file.
    std::optional<StoreLock> otherProgram;
    const std::vector<Case> cases{
        {"a table without its key",
         [&] { execute("CREATE TABLE kv(key TEXT, value); INSERT INTO kv VALUES('a', 1)"); },
         "table kv"},
        {"a table of other columns", [&] { execute("CREATE TABLE kv(something, other)"); },
         "table kv"},
        {"a table without its last column",
         [&] { execute("CREATE TABLE kv(key TEXT PRIMARY KEY); INSERT INTO kv VALUES('a')"); },
         "it has no column value"},
        {"a key of another type",
         [&] {
             execute(
                 "CREATE TABLE kv(key INTEGER PRIMARY KEY, value); INSERT INTO kv VALUES(1, 2)");
         },
         "its key is INTEGER"},
        {"a column that the game cannot fill",
         [&] { execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value, note TEXT NOT NULL)"); },
         "its column note must be given a value"},
        {"a view",
         [&] {
             execute(
                 "CREATE TABLE t(key TEXT PRIMARY KEY, value); INSERT INTO t VALUES('a', 1);"
                 "CREATE VIEW kv AS SELECT * FROM t");
         },
         "table kv"},
        {"a side file that is a link to another file",
         [&] {
             execute(
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, value); PRAGMA journal_mode = WAL;"
                 "INSERT INTO kv VALUES('now_money', 54321)");
             // Only the last part of the path is a link here. The file it points to must keep its
             // contents, which the listing compares.
             fs::create_symlink(folder.write("elsewhere", "somebody else's file"),
                                file.string() + "-shm");
         },
         "store.db-shm is a symbolic link"},
        // SQLite would wait for a writer to the pipe for ever.
        {"a side file that is a named pipe",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
             // The modes given to `mkfifo` let its owner read and write it, so its kind is the
             // only thing wrong with it.
             mkfifo((file.string() + "-journal").c_str(), S_IRUSR | S_IWUSR);
         },
         ": its side file store.db-journal is a named pipe"},
        {"a side file that is a socket",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
             const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             (file.string() + "-wal").copy(address.sun_path, sizeof address.sun_path - 1);
             bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
             // Closing the socket does not remove the name that `bind` made, so a socket file
             // stays in the folder.
             close(listener);
         },
         ": its side file store.db-wal is a socket"},
        {"a side file that is a folder",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
             fs::create_directory(file.string() + "-journal");
         },
         ": its side file store.db-journal is a folder"},
        // SQLite would roll the journal back, and then delete the file that it names.
        {"a journal that names another file to delete",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
             folder.write("store.db-journal",
                          journalNaming(folder.write("notes.txt", "the player's notes")));
         },
         ": its side file store.db-journal is not its own: it names another file"},
        // SQLite would make the other file the player's alone, and write its journal into it.
        {"a side file that is another file's as well",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
             // The length 16 counts the leading zero byte, which a plain literal would have taken
             // for the end of the text.
             fs::create_hard_link(folder.write("elsewhere", std::string("\0somebody else's", 16)),
                                  file.string() + "-journal");
         },
         ": its side file store.db-journal is another file's as well, under a second name"},
        // SQLite would write the other database's pages into the file for good.
        {"another database's WAL beside a file in rollback mode",
         [&] {
             execute(
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, value); "
                 "INSERT INTO kv VALUES('now_money', 54321)");
             putAnotherWalBeside(file);
         },
         ": its side file store.db-wal is not its own: it is a WAL, and the file is in rollback "
         "mode"},
        {"a file that another program holds",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
             otherProgram.emplace(file, "PRAGMA locking_mode = EXCLUSIVE");
         },
         "locked"},
        {"a folder", [&] { fs::create_directory(file); }, "Is a directory"},
        {"a pipe", [&] { mkfifo(file.c_str(), S_IRUSR | S_IWUSR); }, "not a plain file"},
        {"a disk that takes nothing more",
         [&] {
             execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); PRAGMA journal_mode = WAL");
             // Only the soft limit drops to 0, and the hard one stays, so the process may raise it
             // again afterwards.
             const rlimit full{0, normal.rlim_max};
             setrlimit(RLIMIT_FSIZE, &full);
         },
         "I/O"}};
    // Each file's kind, contents and mode. SQLite may make its plain side files and leave them
    // empty; they hold nothing of the player's.
    const auto listing = [this] {
        std::map<fs::path, std::tuple<fs::file_type, std::size_t, fs::perms>> files;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const fs::file_status status = entry.symlink_status();
            const bool plain = status.type() == fs::file_type::regular;
            if (plain && entry.path().filename().string().starts_with("store.db-") &&
                entry.file_size() == 0) {
                continue;
            }
            // The contents are read for plain files only, as reading a pipe with no writer would
            // block. Other kinds are compared by type and mode.
            files[entry.path().filename()] = {
                status.type(), plain ? std::hash<std::string>()(contentsOf(entry.path())) : 0,
                status.permissions()};
        }
        return files;
    };
    for (const Case& trouble : cases) {
        trouble.make();
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            // A mode unlike the 0600 that the store gives its own files, so a store that changed
            // it before refusing the file would show in the listing.
            if (entry.is_regular_file()) fs::permissions(entry, fs::perms(0644));
        }
        const auto before = listing();
        try {
            SqliteStore store(file);
            ADD_FAILURE() << trouble.what << " was opened";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr(file.string()), HasSubstr(trouble.reason)))
                << trouble.what;
        }
        // The limit and the lock are lifted before the folder is listed and emptied, also for the
        // cases that set neither.
        setrlimit(RLIMIT_FSIZE, &normal);
        otherProgram.reset();
        EXPECT_EQ(listing(), before) << trouble.what;
        emptyFolder();
    }
}

TEST_F(Store, ReadsAValueThatSqliteMakesAWholeNumberWithoutLossAsThatNumber) {
    struct Case {
        const char* stored;
        int number;
        const char* text;
    };
    // No stored number in the cases equals -1, so it can only mean that the default was given.
    constexpr int FALLBACK = -1;
    const std::vector<Case> cases{
        {"'54321'", 54321, "54321"},  {"54321.0", 54321, "?"},
        {"' -7 '", -7, " -7 "},       {"'12.0'", 12, "12.0"},
        {"2147483647", INT_MAX, "?"}, {"'-2147483648'", INT_MIN, "-2147483648"},
        {"NULL", FALLBACK, "?"}};
    // Makes the table and its first row. The cases then replace the other row through a connection
    // of their own.
    SqliteStore(file).setInt("item1", 0);
    for (const auto& [stored, number, text] : cases) {
        execute(("REPLACE INTO kv VALUES('now_money', " + std::string(stored) + ")").c_str());
        SqliteStore store(file);
        // The bounds must still fit: 2147483647 and -2147483648 are the largest and the smallest
        // `int`. A missing value, NULL, gives the default and is no failure.
        EXPECT_EQ(store.getInt("now_money", FALLBACK), number) << stored;
        // A stored text comes back exactly as written, spaces included, although it also reads as
        // a number. A stored number gives the default.
        EXPECT_EQ(store.getString("now_money", "?"), text) << stored;
        EXPECT_FALSE(store.failure()) << stored;
    }

    // As the shop pays from a wallet that a tool wrote as text.
    execute("REPLACE INTO kv VALUES('now_money', '54321'), ('item1', '7')");
    SqliteStore shop(file);
    buy(shop, "item1");
    SqliteStore again(file);
    EXPECT_EQ(again.getInt("item1", 0), 8);
    // The text '54321' took part in the sum: 54321 - 1000 = 53321. The purchase wrote a number
    // back, so asking for a text now gives the default.
    EXPECT_EQ(again.getInt("now_money", 0), 53321);
    EXPECT_EQ(again.getString("now_money", "written as a number"), "written as a number");
}

TEST_F(Store, NeverTakesAValueThatIsNoWholeNumberOfTheGamesForTheFallbackAndWritesNothingOverIt) {
    struct Case {
        const char* stored;
        const char* text;
        const char* what;
    };
    // Each of these could be rounded, cut or wrapped into some `int`. Reading '12 apples' as 12,
    // or 3000000000 modulo 2^32, would write a wrong wallet over the real one.
    const std::vector<Case> cases{
        {"54321.5", "?", "a fraction"},
        {"'5e4'", "5e4", "a text that is no whole number"},
        {"'12 apples'", "12 apples", "a text that is no whole number"},
        {"x'3132'", "?", "a blob"},
        {"3000000000", "?", "a whole number beyond the game's"},
        {"'-2147483649'", "-2147483649", "a whole number beyond the game's"},
        {"1e300", "?", "a whole number beyond the game's"}};
    for (const auto& [stored, text, what] : cases) {
        emptyFolder();
        execute(("CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                 "INSERT INTO kv VALUES('item1', 7), ('now_money', " +
                 std::string(stored) + ")")
                    .c_str());
        // Read while no store is open, and compared with the bytes after the store has closed, so
        // a write made on closing would be found too.
        const std::string before = contentsOf(file);
        const RecordedErrors errors;
        int told = 0;
        {
            SqliteStore store(file);
            store.onFailure([&told] { ++told; });
            // Read as a text, or not read at all, it refuses nothing.
            EXPECT_EQ(store.getString("now_money", "?"), text) << stored;
            EXPECT_EQ(store.getInt("item1", 0), 7) << stored;
            EXPECT_FALSE(store.failure()) << stored;

            // As a round of play earns 200 points, and the shop sells an item.
            store.setInt("now_money", store.getInt("now_money", 0) + 200);
            buy(store, "item1");
            EXPECT_THAT(store.failure().value_or(""),
                        AllOf(HasSubstr(file.string()),
                              HasSubstr("the value of \"now_money\" is " + std::string(what))))
                << stored;
            // Both the round of play and the purchase run into the bad value, but the listener
            // hears of it once.
            EXPECT_EQ(told, 1) << stored;
        }
        // The item's count must not have moved either: a purchase is written whole or not at all.
        EXPECT_EQ(contentsOf(file), before) << stored;
    }
}

/// As another program might put a backup in the file's place, or take it away.
TEST_F(Store, WritesNothingMoreOnceAnotherFileHasTakenItsPlaceOrItIsGone) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    const fs::path backup = folder.path() / "backup.db";
    const std::vector<Case> cases{{"a backup put in its place", [&] { fs::rename(backup, file); },
                                   "another file in its place"},
                                  {"removed", [&] { fs::remove(file); }, "removed it"}};
    for (const auto& [what, make, reason] : cases) {
        emptyFolder();
        // The backup holds 99999 and the running game 54321, so the two can be told apart
        // afterwards.
        SqliteStore(backup).setInt("now_money", 99999);
        const std::string backupBytes = contentsOf(backup);
        const RecordedErrors errors;
        int told = 0;
        {
            SqliteStore store(file);
            store.onFailure([&told] { ++told; });
            store.setInt("now_money", 54321);
            make();
            // Nothing waits, as the last write had reached the old file. The call still has to
            // notice that the path no longer leads to that file.
            EXPECT_EQ(store.saveWaiting(), 0) << what;
            EXPECT_THAT(store.failure().value_or(""),
                        AllOf(HasSubstr(file.string()), HasSubstr(reason)))
                << what;
            buy(store, "item1");
            store.setInt("nowStage", 3);
            // What was shown stays shown, until the game stops.
            EXPECT_EQ(store.getInt("now_money", 0), 53321) << what;
            EXPECT_EQ(told, 1) << what;
        }
        std::set<fs::path> left;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            left.insert(entry.path().filename());
        }
        if (fs::exists(file)) {
            // No side file may stay beside the backup, as SQLite would read it as part of the
            // backup the next time it opened it.
            EXPECT_THAT(left, ElementsAre("store.db")) << what;
            EXPECT_EQ(contentsOf(file), backupBytes) << what;
            SqliteStore again(file);
            EXPECT_FALSE(again.setAside()) << what;
            EXPECT_EQ(again.getInt("now_money", 0), 99999) << what;
            EXPECT_EQ(again.getInt("item1", 0), 0) << what;
        } else {
            // The store must not create its file again. Only the backup remains, under its own
            // name.
            EXPECT_THAT(left, ElementsAre("backup.db")) << what;
        }
    }
}

/// As another program might put them there while the game runs.
TEST_F(Store, StopsSavingOnceASideFileIsNotItsOwnAndLeavesItThere) {
    struct Case {
        const char* what;
        const char* side;
        /// Makes the side file at the place given.
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const fs::path notes = folder.path() / "notes.txt";
    const fs::path elsewhere = folder.path() / "elsewhere";
    const std::vector<Case> cases{
        // SQLite would wait for ever to read the pipe as a journal, at the next read or write.
        {"a named pipe", "-journal",
         [](const fs::path& at) { mkfifo(at.c_str(), S_IRUSR | S_IWUSR); }, "is a named pipe"},
        {"a second name of another file", "-journal",
         [&](const fs::path& at) {
             folder.write("elsewhere", std::string("\0somebody else's", 16));
             fs::create_hard_link(elsewhere, at);
         },
         "is another file's as well"},
        {"a journal that names another file to delete", "-journal",
         [&](const fs::path& at) {
             folder.write("notes.txt", "the player's notes");
             folder.write(at.filename(), journalNaming(notes));
         },
         "is not its own: it names another file"},
        {"another database's WAL", "-wal",
         [&](const fs::path& at) {
             putAnotherWalBeside(file);
             // The helper puts the log at the store's own side name, from where it is moved away
             // until the store has been opened.
             fs::rename(file.string() + "-wal", at);
         },
         "is not its own: it is a WAL"}};
    // The side file is made ready under a neutral name. The store thus opens without trouble, and
    // one rename then puts the file in its place while the store runs.
    const fs::path planted = folder.path() / "planted";
    for (const auto& [what, side, make, reason] : cases) {
        emptyFolder();
        SqliteStore(file).setInt("now_money", 54321);
        make(planted);
        const fs::file_status kind = fs::symlink_status(planted);
        // The contents are taken of plain files only, since reading the pipe would block the test
        // itself.
        const std::string bytes = fs::is_regular_file(kind) ? contentsOf(planted) : "";
        const fs::path sideFile = file.string() + side;
        // Run in a child because SQLite could wait on the pipe for ever. The parent would then
        // kill it and get "still waiting" in place of the reason.
        const std::string said = inAProcess([&] {
            const RecordedErrors errors;
            SqliteStore store(file);
            fs::rename(planted, sideFile);
            buy(store, "item1");
            // The purchase must show in memory, 54321 - 1000, even though it is not saved.
            if (store.getInt("now_money", 0) != 53321) return std::string("shows another wallet");
            return store.failure().value_or("saved");
        });
        EXPECT_THAT(said, HasSubstr("cannot save in " + file.string() + ": its side file store.db" +
                                    side + " " + reason))
            << what;

        EXPECT_EQ(fs::symlink_status(sideFile).type(), kind.type()) << what;
        EXPECT_EQ(fs::symlink_status(sideFile).permissions(), kind.permissions()) << what;
        if (fs::is_regular_file(kind)) {
            EXPECT_TRUE(contentsOf(sideFile) == bytes) << what;
        }
        // Only the case with "delete" in its name writes the notes, so they must exist there and
        // nowhere else.
        EXPECT_EQ(fs::exists(notes), std::string(what).find("delete") != std::string::npos) << what;
        // With the foreign file gone the store opens again, and finds the wallet as it was before
        // the purchase.
        fs::remove(sideFile);
        SqliteStore again(file);
        EXPECT_EQ(again.getInt("now_money", 0), 54321) << what;
        EXPECT_EQ(again.getInt("item1", 0), 0) << what;
    }
}

/// Whatever a side file says, SQLite is let at no file but the store and its side files: also
/// where a side file appears after the store has looked at it, and before SQLite does.
TEST_F(Store, ItsFileLayerLeavesAJournalThatNamesAnotherFileToDeleteAndThatFileAsTheyAre) {
    execute("CREATE TABLE kv(key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES('a', 1)");
    const std::string before = contentsOf(file);
    const fs::path journal = file.string() + "-journal";
    const fs::path notes = folder.path() / "notes.txt";
    // Puts a journal naming `victim` beside the store, and reads once. SQLite looks for a journal
    // to roll back at the first read, not when it opens the file.
    const auto rollBack = [&](const fs::path& victim, const char* layer) {
        folder.write(journal.filename(), journalNaming(victim));
        sqlite3* database = nullptr;
        // The last argument names the file layer that SQLite works through, and null picks its
        // default one.
        sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, layer);
        const int result = sqlite3_exec(database, "SELECT * FROM kv", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        return result;
    };
    const RecordedErrors errors;

    // SQLite asks whether it is there, and is told nothing.
    folder.write("notes.txt", "the player's notes");
    EXPECT_NE(rollBack(notes, platform::ownFilesLayer()), SQLITE_OK);
    EXPECT_EQ(contentsOf(notes), "the player's notes");
    EXPECT_TRUE(contentsOf(journal) == journalNaming(notes));
    EXPECT_TRUE(contentsOf(file) == before);
    EXPECT_THAT(errors.lines, Contains(HasSubstr(notes.string())));
    // Without the layer, SQLite deletes it.
    EXPECT_EQ(rollBack(notes, nullptr), SQLITE_OK);
    EXPECT_FALSE(fs::exists(notes));

    // One of the store's own files is never opened as a super-journal either, which SQLite would
    // delete once no journal that it lists is left.
    const fs::path index = folder.write("store.db-shm", journal);
    // The result is not looked at: whether the read succeeds does not matter here, only that the
    // file that was named is still there with its contents.
    rollBack(index, platform::ownFilesLayer());
    EXPECT_EQ(contentsOf(index), journal.string());
}

/// A number that another program writes while the game runs is read when the game next asks.
TEST_F(Store, APurchaseNeverWritesOverANumberBeyondTheGamesThatAnotherProgramHasWritten) {
    SqliteStore store(file);
    store.setInt("now_money", 54321);
    EXPECT_EQ(store.getInt("now_money", 0), 54321);
    // Written after the store has read 54321. A purchase worked out from that remembered number
    // would replace 3000000000 with 53321.
    execute("UPDATE kv SET value = 3000000000 WHERE key = 'now_money'");
    const std::string before = contentsOf(file);
    const RecordedErrors errors;
    buy(store, "item1");
    EXPECT_THAT(store.failure().value_or(""), HasSubstr("\"now_money\" is a whole number beyond"));
    EXPECT_EQ(contentsOf(file), before);
}

TEST_F(Store, AReadThatFailsGivesTheLastKnownValueAndNotTheDefault) {
    SqliteStore(file).setString("userKey", "abc");
    SqliteStore store(file);
    store.setInt("now_money", 700);
    // With the table renamed, every read of the store fails while the file itself stays sound.
    execute("ALTER TABLE kv RENAME TO gone");
    const RecordedErrors errors;
    EXPECT_EQ(store.getInt("now_money", 0), 700);
    // Known from the start, though never read before.
    EXPECT_EQ(store.getString("userKey", ""), "abc");
    // One report for each of the two reads that failed.
    EXPECT_EQ(errors.lines.size(), 2);
}

TEST_F(Store, PlaysOnATableWithColumnsOfAToolThatFillThemselves) {
    // The column `made` must not be null but has a default, so a row that gives only key and value
    // can still be inserted. The key's type is written in small letters, which must not matter.
    execute(
        "CREATE TABLE kv(key text PRIMARY KEY, value, note, made TEXT NOT NULL DEFAULT 'x');"
        "INSERT INTO kv(key, value, note) VALUES('now_money', 54321, 'kept')");
    {
        SqliteStore store(file);
        buy(store, "item1");
    }
    SqliteStore again(file);
    EXPECT_EQ(again.getInt("now_money", 0), 53321);
    EXPECT_EQ(again.getInt("item1", 0), 1);
}

TEST_F(Store, StopsSavingAtAWriteThatWaitingCannotMendAndSaysWhy) {
    struct Case {
        const char* what;
        const char* table;
        const char* after;
        const char* reason;
        /// A limit on the size of the files that the game writes, as after `ulimit -f`, at the
        /// size of the file as the game opens it.
        bool limitAtItsSize = false;
    };
    constexpr const char* PLAIN = "CREATE TABLE kv(key TEXT PRIMARY KEY, value)";
    // Larger than the journal of a write, which the limit then lets through, so that only the
    // file's growth as the write commits meets it.
    constexpr const char* LARGER =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
        "INSERT INTO kv SELECT 'row' || i, randomblob(1000) FROM n";
    // It takes pages that the file does not have yet.
    const std::string longKey(3 * 4096, 'k');
    // What each case refuses differs. The check lets the long text through, since SQLite sorts any
    // text above any number, but neither the item's count of 1 nor the wallet's 53321 is above
    // 54000. The strict table refuses the text already.
    const std::vector<Case> cases{
        {"a trigger that aborts every write", PLAIN,
         "CREATE TRIGGER no_insert BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'kept still'); "
         "END; CREATE TRIGGER no_update BEFORE UPDATE ON kv BEGIN "
         "SELECT RAISE(ABORT, 'kept still'); END",
         "kept still"},
        {"a check that the wallet fails",
         "CREATE TABLE kv(key TEXT PRIMARY KEY, value CHECK(value > 54000))", "",
         "CHECK constraint failed"},
        {"a strict table of numbers only",
         "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER) STRICT", "", "cannot store TEXT"},
        {"a limit on the size of files", PLAIN, LARGER, "File too large", true}};
    rlimit normal{};
    // Kept to be put back in each round. The signal is ignored so that a write beyond the limit
    // returns "File too large" and does not end the process.
    getrlimit(RLIMIT_FSIZE, &normal);
    std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& [what, table, after, reason, limitAtItsSize] : cases) {
        emptyFolder();
        execute(
            (std::string(table) + "; INSERT INTO kv VALUES('now_money', 54321);" + after).c_str());
        int told = 0;
        {
            SqliteStore store(file);
            store.onFailure([&told] { ++told; });
            const RecordedErrors errors;
            // A limit equal to the file's size still lets its pages be rewritten, but not one page
            // be added.
            const rlimit limited{limitAtItsSize ? fs::file_size(file) : normal.rlim_cur,
                                 normal.rlim_max};
            // Set only after the store is open, so the failure comes from a write and not from
            // opening.
            setrlimit(RLIMIT_FSIZE, &limited);
            store.setString("userKey", longKey);
            buy(store, "item1");
            // Lifted before the checks, so that what they write themselves is not cut off.
            setrlimit(RLIMIT_FSIZE, &normal);
            const auto failure = store.failure();
            ASSERT_TRUE(failure) << what;
            EXPECT_THAT(*failure, AllOf(HasSubstr(file.string()), HasSubstr(reason))) << what;
            // Met as the write commits, when no step of a key's has failed.
            if (limitAtItsSize) {
                EXPECT_THAT(*failure, HasSubstr("cannot save in " + file.string() + ": ")) << what;
            }
            // Two writes were tried, and the listener is still told only once.
            EXPECT_EQ(told, 1) << what;
            // Shown to the player, until the game stops.
            EXPECT_EQ(store.getInt("now_money", 0), 53321) << what;
            // What could not be saved stays counted as waiting, and is not dropped as if it had
            // been written.
            EXPECT_GE(store.saveWaiting(), 1) << what;
            EXPECT_THAT(errors.lines, Contains(HasSubstr("cannot save \"now_money\": "))) << what;
        }
        SqliteStore again(file);
        // The new store shows the file's side of it: the old wallet, and no item from a purchase
        // half done.
        EXPECT_EQ(again.getInt("now_money", 0), 54321) << what;
        EXPECT_EQ(again.getInt("item1", 0), 0) << what;
    }
}

TEST_F(Store, StopsAtAFileThatItCanReadButNotWriteAndDoesNotWaitForIt) {
    struct Case {
        const char* what;
        std::function<void()> make;
        /// What the game does while it runs, after the store has opened.
        std::function<void()> meanwhile;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a log that a tool left to be read only",
         [this] {
             sqlite3* tool = nullptr;
             sqlite3_open(file.c_str(), &tool);
             sqlite3_exec(tool,
                          "PRAGMA journal_mode = WAL; CREATE TABLE kv(key TEXT PRIMARY KEY, "
                          "value); INSERT INTO kv VALUES('now_money', 54321)",
                          nullptr, nullptr, nullptr);
             // Its last write stays in the log.
             sqlite3_db_config(tool, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             sqlite3_close(tool);
             fs::permissions(file.string() + "-wal", fs::perms::owner_read);
         },
         nullptr, "its side file store.db-wal cannot be read and written by the game"},
        {"a journal that a tool left to be read only",
         [this] {
             SqliteStore(file).setInt("now_money", 54321);
             folder.write("store.db-journal", std::string(512, '\0'));
             fs::permissions(file.string() + "-journal", fs::perms::owner_read);
         },
         nullptr, "its side file store.db-journal cannot be read and written by the game"},
        {"a file that its owner may only read",
         [this] {
             // The file is made whole first and its mode changed afterwards, since the store
             // itself needs to write while making it.
             SqliteStore(file).setInt("now_money", 54321);
             fs::permissions(file, fs::perms::owner_read);
         },
         nullptr, "Permission denied"},
        {"a folder made one that its owner may only read while the game runs",
         [this] { SqliteStore(file).setInt("now_money", 54321); },
         [this] { fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec); },
         "readonly database"},
        // Where SQLite finds that it cannot look at the file, it answers that the file has moved.
        {"a folder that can no longer be searched while the game runs",
         [this] { SqliteStore(file).setInt("now_money", 54321); },
         [this] { fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_write); },
         "cannot save in " + file.string() +
             ": the game can no longer reach it (Permission denied)"}};
    for (const auto& [what, make, meanwhile, reason] : cases) {
        make();
        // `make` runs before this, so the files exist when they are handed to the player.
        // `meanwhile` runs inside, as the player who now owns the folder and may change its mode.
        const std::string said = asAPlayer(folder.path(), [&] {
            const RecordedErrors errors;
            try {
                SqliteStore store(file);
                // Where nothing is to happen later, opening itself must fail. This answer holds no
                // file name, so it fails the check below.
                if (!meanwhile) return std::string("opened");
                meanwhile();
                buy(store, "item1");
                // Writes that wait without a failure mean that the store takes the trouble for a
                // passing lock, which would leave the player unaware that nothing is saved.
                if (store.saveWaiting() != 0 && !store.failure()) return std::string("waits");
                return store.failure().value_or("saved");
            } catch (const std::runtime_error& error) {
                return std::string(error.what());
            }
        });
        EXPECT_THAT(said, AllOf(HasSubstr(file.string()), HasSubstr(reason))) << what;
        // Without its rights back the folder could not be searched or emptied for the next case.
        fs::permissions(folder.path(), fs::perms::owner_all);
        emptyFolder();
    }
}

TEST_F(Store, TakesCallsFromSeveralThreads) {
    SqliteStore store(file);
    // Reading and then writing is two calls, so two threads on one key could lose steps. Each
    // thread has a key of its own, and only the store itself is shared.
    const auto count = [&store](const char* key) {
        for (int i = 0; i < 100; ++i) store.setInt(key, store.getInt(key, 0) + 1);
    };
    {
        // Joined at the end of the block, so both counts are complete before they are added: 100 +
        // 100.
        const std::jthread other(count, "a");
        count("b");
    }
    EXPECT_EQ(store.getInt("a", 0) + store.getInt("b", 0), 200);
}

TEST_F(Store, HoldsEveryWriteThatHadReturnedWhenKilled) {
    std::mt19937 random(1);
    // Keeps the last number heard across all rounds, also when a round is killed before it says
    // anything.
    int returned = 0;
    const pid_t parent = getpid();
    for (int kills = 0; kills < 100; ++kills) {
        std::array<int, 2> channel{};
        ASSERT_EQ(pipe(channel.data()), 0);
        const pid_t writer = fork();
        if (writer == 0) {
            if (!endWithParent(parent)) _exit(1);
            SqliteStore store(file);
            // Goes on from the count in the file, so the numbers rise from round to round and a
            // lost write shows as a count that is too low.
            for (int next = store.getInt("count", 0) + 1;; ++next) {
                store.setInt("count", next);
                buy(store, "item1");
                // The number is sent only after both writes have returned, so whatever the parent
                // hears must be in the file.
                if (write(channel[1], &next, sizeof next) < 0) _exit(1);
            }
        }
        // With this end open in the parent too, the loop that empties the pipe after the kill
        // would never come to an end.
        close(channel[1]);
        const auto hear = [&] { return read(channel[0], &returned, sizeof returned) > 0; };
        // Every fifth kill may come while the file is still being opened.
        if (kills % 5 != 0) hear();
        // Up to 8 ms more, so that the kill falls at a different point of the writing each time.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        // Numbers sent before the kill are still in the pipe. The last of them is the one that the
        // file has to answer for.
        while (hear()) {
        }
        close(channel[0]);

        SqliteStore store(file);
        // A kill must leave a file that SQLite can recover, not one that the store takes for
        // damaged.
        ASSERT_FALSE(store.setAside());
        // The count may be higher than the number heard, as the writer can be killed after saving
        // and before telling.
        ASSERT_GE(store.getInt("count", 0), returned);
        // Each purchase adds one item and takes 1000 together. A purchase saved by half would
        // break this balance.
        ASSERT_EQ(store.getInt("now_money", 0), -1000 * store.getInt("item1", 0));
    }
    // 80 of the 100 rounds wait for a number, and each of those numbers is higher than the round's
    // starting count, so the last one heard is at least 80.
    EXPECT_GE(returned, 80);
}

}  // namespace
}  // namespace tests
