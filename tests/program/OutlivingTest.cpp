// What a test starts ends with it, however it ends.

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "tests/program/RunningGame.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

constexpr const char* PARENT_OF_A_GAME = MORVEL_BUILD_DIR "/parent_of_a_game";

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
class Marked : public testing::Test {
protected:
    ~Marked() override {
        for (const pid_t left : processesWith(mark)) kill(left, SIGKILL);
    }

    const TempFolder temporary;
    const std::string mark = "TMPDIR=" + temporary.path().string();
};

TEST_F(Marked, WhatATestStartsEndsWhenTheTestIsKilled) {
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

}  // namespace
}  // namespace tests
