// Starts that cannot go ahead, as a player sees them.

#include <gmock/gmock.h>

#include <csignal>

#include "engine/MessageBox.h"
#include "tests/program/RunningGame.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class Start : public testing::Test {
protected:
    /// Whether the message box of a failed start has come, over whatever the display shows. Its
    /// window is centred on the display.
    bool showsFailure() {
        const engine::Color rim = engine::messageBox::RIM;
        const std::uint32_t gold = rim.red << 16U | rim.green << 8U | rim.blue;
        const auto rimShows = [this, gold] {
            return display.pixels({52, 568, 1, 1}).front() == gold;
        };
        return eventually(rimShows, 30);
    }

    VirtualDisplay display;
    TempFolder folder;
    const fs::path data = folder.path() / "data";
};

TEST_F(Start, OneCopyRunsOnADataFolderAndAKillFreesIt) {
    RunningGame first(data);
    first.await("out singleton");

    Process second({PROGRAM, "--data-dir", data});
    EXPECT_TRUE(showsFailure());
    VirtualDisplay::xdotool({"mousemove", "320", "568", "key", "Escape"});
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.output(), "morvel: another copy of Morvel is running on the data folder " +
                                   data.string() + "\n");

    // The first goes on as it was, with its store. The box had the keyboard; without a window
    // manager, nobody hands it back.
    VirtualDisplay::xdotool({"search", "--name", "^morvel$", "windowfocus"});
    first.openShop();
    first.escapeToTitle();
    kill(first.id(), SIGKILL);
    EXPECT_EQ(first.exitCode(), -1);

    RunningGame third(data);
    third.await("out singleton");
    kill(third.id(), SIGTERM);
    EXPECT_EQ(third.exitCode(), 0) << third.output();
}

TEST_F(Start, AFailureIsShownUntilClickedAndWithoutADisplayOnlyWritten) {
    const std::string below = folder.write("file", "") + "/below";
    Process shown({PROGRAM, "--data-dir", below});
    EXPECT_TRUE(showsFailure());
    VirtualDisplay::click({320, 568});
    EXPECT_EQ(shown.exitCode(), 1);

    Process written({"--unset=DISPLAY", PROGRAM, "--data-dir", below});
    EXPECT_EQ(written.exitCode(), 1);
    for (const Process* program : {&shown, &written}) {
        EXPECT_THAT(program->output(), HasSubstr("cannot make the data folder"));
        EXPECT_EQ(std::ranges::count(program->output(), '\n'), 1) << program->output();
    }
}

}  // namespace
}  // namespace tests
