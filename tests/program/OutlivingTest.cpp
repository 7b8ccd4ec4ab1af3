// What a test or the benchmark starts ends with it, however it ends: killed, or as the reader of
// its output goes.

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "tests/program/RunningGame.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

constexpr const char* PARENT_OF_A_GAME = MORVEL_BUILD_DIR "/parent_of_a_game";
constexpr const char* BENCHMARK = MORVEL_BUILD_DIR "/benchmark";

/// The processes whose environment holds the setting: those started with it, those that they have
/// started, and so on. One that has ended, and waits to be reaped, holds none.
std::vector<pid_t> processesWith(const std::string& setting) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (!std::ranges::all_of(name, [](unsigned char letter) { return std::isdigit(letter); }))
            continue;
        // Each setting ends with a zero byte.
        const std::string environment = '\0' + contentsOf(entry.path() / "environ");
        if (environment.find('\0' + setting + '\0') != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

/// A folder of its own as the temporary folder of a program and of all that it starts, which tells
/// them apart from any other. What is left of them goes with the object.
class Outliving : public testing::Test {
protected:
    ~Outliving() override {
        for (const pid_t left : processesWith(mark)) kill(left, SIGKILL);
    }

    const TempFolder temporary;
    const std::string mark = "TMPDIR=" + temporary.path().string();
};

TEST_F(Outliving, WhatATestStartsEndsWhenTheTestIsKilled) {
    Process test({mark, PARENT_OF_A_GAME});
    constexpr std::string_view READY = "ready on :";
    std::size_t ready = std::string::npos;
    eventually(
        [&] {
            ready = test.output().find(READY);
            return ready != std::string::npos || hasEnded(test.id());
        },
        120);
    const std::string said = test.output();
    ASSERT_NE(ready, std::string::npos) << said;
    ready += READY.size();
    const fs::path socket = "/tmp/.X11-unix/X" + said.substr(ready, said.find('\n', ready) - ready);
    struct stat server {};
    ASSERT_EQ(stat(socket.c_str(), &server), 0) << socket;
    // The test, its display and the game, at least.
    ASSERT_GE(processesWith(mark).size(), 3U) << said;

    kill(test.id(), SIGKILL);
    EXPECT_EQ(test.exitCode(), -1);
    EXPECT_TRUE(eventually([&] { return processesWith(mark).empty(); }, 10))
        << testing::PrintToString(processesWith(mark));
    // The display was asked to end, and took its socket with it (the same name may belong to the
    // next display by now).
    struct stat left {};
    EXPECT_TRUE(stat(socket.c_str(), &left) != 0 || left.st_ino != server.st_ino) << socket;
}

TEST_F(Outliving, TheBenchmarkEndsWhatItStartedAndRemovesItsFoldersWhenTheReaderOfItsFiguresGoes) {
    if (!fs::exists(BENCHMARK)) GTEST_SKIP() << "the benchmark is built without sanitizers only";
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe2(ends.data(), O_CLOEXEC), 0);
    const auto [reading, writing] = ends;
    fcntl(reading, F_SETFL, O_NONBLOCK);
    // With an output of its own, so that its errors are seen.
    Process benchmark({mark, BENCHMARK}, {STDIN_FILENO, writing, OUTPUT});
    close(writing);
    // As `benchmark | head -3`, which goes while the benchmark has the game running.
    std::string figures;
    eventually(
        [&] {
            std::array<char, 256> buffer{};
            const ssize_t length = read(reading, buffer.data(), buffer.size());
            if (length > 0) figures.append(buffer.data(), length);
            return length == 0 || std::ranges::count(figures, '\n') >= 3;
        },
        120);
    close(reading);
    ASSERT_EQ(std::ranges::count(figures, '\n'), 3) << figures << benchmark.output();
    // The benchmark, its display and the game, which it has started by its next figure.
    ASSERT_TRUE(eventually([&] { return processesWith(mark).size() >= 3; }, 30));

    EXPECT_TRUE(eventually([&] { return hasEnded(benchmark.id()); }, 60)) << benchmark.output();
    // As a program that has not seen to it ends.
    EXPECT_EQ(signalThatEnded(benchmark.id()), SIGPIPE) << benchmark.output();
    EXPECT_THAT(processesWith(mark), testing::IsEmpty());
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

}  // namespace
}  // namespace tests
