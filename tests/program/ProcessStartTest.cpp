// The game as a process among others: its log in a pipe whose reader has gone, a limit on the size
// of files, and standard descriptors that it is started without.

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <optional>

#include "platform/storage/SqliteStore.h"
#include "tests/program/RunningGame.h"
#include "tests/support/StoreLock.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr engine::Vec2 LEFT_ARROW{161, 768};
constexpr engine::Vec2 PLUS{470, 730};
constexpr engine::Vec2 BUY{320, 276};

/// The signal that has ended our child process, or 0 while it runs or if it exited. It stays to be
/// waited for.
int signalThatEnded(pid_t process) {
    siginfo_t ending{};
    waitid(P_PID, static_cast<id_t>(process), &ending, WEXITED | WNOHANG | WNOWAIT);
    const bool killed = ending.si_code == CLD_KILLED || ending.si_code == CLD_DUMPED;
    return ending.si_pid != 0 && killed ? ending.si_status : 0;
}

class ProcessStart : public testing::Test {
protected:
    /// What the store holds under the key, read as another program would while the game runs.
    int stored(const char* key) const { return platform::SqliteStore(store).getInt(key, 0); }

    VirtualDisplay display;
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    const fs::path store = data / "store.db";
};

TEST_F(ProcessStart, GoesOnAndSavesAPurchaseThatWaitsWhenTheReaderOfItsLogHasGone) {
    constexpr int START = 50000;
    fs::create_directory(data);
    platform::SqliteStore(store).setInt("now_money", START);
    // As `morvel --verbose 2>&1 | tee log`, where tee ends before the terminal closes.
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe2(ends.data(), O_CLOEXEC), 0);
    const auto [reading, writing] = ends;
    RunningGame game(data, {}, {}, {STDIN_FILENO, writing, writing});
    const int log = open(game.outputFile().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    std::optional<Process> tee(std::in_place, Lines{"cat"}, Standard{reading, log, log});
    for (const int descriptor : {reading, writing, log}) close(descriptor);

    game.openShop();
    std::optional<StoreLock> otherProgram(store);
    game.click(LEFT_ARROW, "touch item1");
    game.click(PLUS, "string 0");
    game.click(BUY, "itemCnt");
    game.await("cannot save \"item1\" yet");
    game.escapeToTitle();
    tee.reset();
    // It writes to nobody that the purchase waits, and tells the player.
    kill(game.id(), SIGHUP);
    EXPECT_TRUE(display.showsMessage());
    otherProgram.reset();
    EXPECT_TRUE(eventually([&] {
        pause(0.1);
        return stored("item1") == 1;
    }));
    kill(game.id(), SIGHUP);
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(stored("now_money"), START - 1000);
}

TEST_F(ProcessStart, SaysSoWhenItsStoreCannotGrowPastTheLimitOnTheSizeOfFilesInsteadOfBeingKilled) {
    // As after `ulimit -f 8`, below what a new store and its side files take.
    rlimit ours{};
    getrlimit(RLIMIT_FSIZE, &ours);
    const rlimit players{8192, ours.rlim_max};
    setrlimit(RLIMIT_FSIZE, &players);
    RunningGame game(data);
    setrlimit(RLIMIT_FSIZE, &ours);
    EXPECT_TRUE(eventually([&] {
        return game.output().find(store.string()) != std::string::npos ||
               signalThatEnded(game.id()) != 0;
    }));
    const int ended = signalThatEnded(game.id());
    EXPECT_EQ(ended, 0) << strsignal(ended);
    EXPECT_THAT(game.output(), HasSubstr(store.string()));
}

TEST_F(ProcessStart, LetsNoFileTakeThePlaceOfAStandardDescriptorThatItIsStartedWithout) {
    for (const std::vector<int>& closed : std::vector<std::vector<int>>{{0}, {1}, {2}, {0, 1, 2}}) {
        Standard standard{STDIN_FILENO, OUTPUT, OUTPUT};
        for (const int place : closed) standard.at(place) = CLOSED;
        RunningGame game(data, {}, {}, standard);
        EXPECT_TRUE(eventually([&] { return display.showsPicture(); }));
        std::map<int, fs::path> open = descriptorsOf(game.id());
        for (const int place : closed) EXPECT_EQ(open[place], fs::path("/dev/null")) << place;
        kill(game.id(), SIGTERM);
        EXPECT_EQ(game.exitCode(), 0);
        // The lock, which the game opens first, holds nothing: no line of its log.
        EXPECT_EQ(contentsOf(data / "lock"), "") << testing::PrintToString(closed);
    }
}

}  // namespace
}  // namespace tests
