// The game as a process among others: its log in a pipe whose reader has gone, a hang-up that it is
// started to ignore, a limit on the size of files, standard descriptors that it is started without,
// and what the programs that it starts are given.

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>

#include "platform/net/ChildProcess.h"
#include "platform/net/ProcessStart.h"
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

/// The signals that a running process ignores, a bit for each, the first for signal 1.
std::uint64_t ignoredSignals(pid_t process) {
    constexpr std::string_view NAME = "SigIgn:";
    std::istringstream status(contentsOf(procOf(process, "status")));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(NAME)) return std::stoull(line.substr(NAME.size()), nullptr, 16);
    }
    return 0;
}

/// Our own standard descriptors, for the while each a file of its own, whose name tells which.
class OwnStandardDescriptors {
public:
    explicit OwnStandardDescriptors(TempFolder& folder) {
        for (int place = STDIN_FILENO; place <= STDERR_FILENO; ++place) {
            m_kept.at(place) = fcntl(place, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            const std::string file = folder.write("standard" + std::to_string(place), "");
            const int opened = open(file.c_str(), O_RDWR | O_CLOEXEC);
            dup2(opened, place);
            close(opened);
        }
    }
    OwnStandardDescriptors(const OwnStandardDescriptors&) = delete;
    OwnStandardDescriptors& operator=(const OwnStandardDescriptors&) = delete;
    ~OwnStandardDescriptors() {
        for (int place = STDIN_FILENO; place <= STDERR_FILENO; ++place) {
            const int kept = m_kept.at(place);
            if (kept < 0) {
                close(place);
                continue;
            }
            dup2(kept, place);
            close(kept);
        }
    }

private:
    std::array<int, 3> m_kept{};
};

TEST(StartedProgram,
     HasTheThreeDescriptorsGivenFromAnyPlaceAndTheSignalsThatTheGameIgnoresAtDefault) {
    TempFolder folder;
    // Above the three and closed at an exec, as the game's own descriptors are.
    std::array<int, 3> above{};
    for (std::size_t i = 0; i < above.size(); ++i) {
        above.at(i) =
            open(folder.write("above" + std::to_string(i), "").c_str(), O_RDONLY | O_CLOEXEC);
    }
    const auto [a, b, c] = above;
    const std::vector<std::pair<Standard, std::vector<int>>> cases{
        {{a, b, c}, {}},
        // In their places, and closed at an exec.
        {{0, 1, 2}, {0, 1, 2}},
        // Each in the place of another.
        {{2, 0, 1}, {}},
        // One from above, one from another place, and one in its place, closed at an exec.
        {{b, 0, 2}, {2}}};
    std::vector<void (*)(int)> before;
    std::uint64_t defaulted = 0;
    for (const int signal : platform::WRITE_SIGNALS) {
        before.push_back(std::signal(signal, SIG_IGN));
        defaulted |= std::uint64_t{1} << (signal - 1);
    }
    ASSERT_EQ(ignoredSignals(getpid()) & defaulted, defaulted);

    for (const auto& [given, closedAtExec] : cases) {
        std::map<int, fs::path> expected;
        std::map<int, fs::path> started;
        std::uint64_t startedIgnoring = 0;
        {
            // Nothing is written to our standard output or error meanwhile.
            const OwnStandardDescriptors own(folder);
            for (const int place : closedAtExec) fcntl(place, F_SETFD, FD_CLOEXEC);
            for (int place = STDIN_FILENO; place <= STDERR_FILENO; ++place) {
                expected[place] =
                    fs::read_symlink(procOf(getpid(), "fd/" + std::to_string(given.at(place))));
            }
            const pid_t child = platform::startProgram({SELF_STOPPING}, given);
            // Once it has started, and no file of its loader's is open.
            EXPECT_TRUE(stopsSoon(child));
            started = descriptorsOf(child);
            startedIgnoring = ignoredSignals(child);
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        EXPECT_EQ(started, expected) << testing::PrintToString(given);
        EXPECT_EQ(startedIgnoring & defaulted, 0) << testing::PrintToString(given);
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        std::signal(platform::WRITE_SIGNALS.at(i), before.at(i));
    for (const int descriptor : above) close(descriptor);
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

TEST_F(ProcessStart, PlaysOnWhenItsTerminalClosesIfItWasStartedToIgnoreThat) {
    // As `nohup morvel` starts it: the game is given the hang-up ignored.
    const auto ours = std::signal(SIGHUP, SIG_IGN);
    RunningGame game(data);
    std::signal(SIGHUP, ours);
    game.openShop();
    kill(game.id(), SIGHUP);
    // It still takes the player's keys and clicks, and quits when asked.
    game.escapeToTitle();
    game.openLobby();
    kill(game.id(), SIGTERM);
    EXPECT_EQ(game.exitCode(), 0) << game.output();
}

TEST_F(ProcessStart, SaysSoWhenItsStoreCannotGrowPastTheLimitOnTheSizeOfFilesInsteadOfBeingKilled) {
    // As after `ulimit -f 8`, below what a new store and its side files take.
    RunningGame game = withFileSizeLimit(8192, [&] { return RunningGame(data); });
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
