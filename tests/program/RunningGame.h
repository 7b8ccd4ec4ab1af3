#pragma once

#include <filesystem>
#include <string>

#include "Classes/play/Board.h"
#include "tests/program/VirtualDisplay.h"

namespace tests {

constexpr const char* PROGRAM = MORVEL_BUILD_DIR "/morvel";

/// The real program on a virtual display, steered by real clicks and followed through its log.
class RunningGame : public Process {
public:
    /// `options` go on the program's command line after those that every game gets.
    explicit RunningGame(const std::filesystem::path& dataDir, Lines environment = {},
                         Lines options = {}, Standard standard = {STDIN_FILENO, OUTPUT, OUTPUT});

    /// Waits for a line with this text to come after the last one waited for. Throws if none does.
    void await(const std::string& text);
    /// Clicks until the log shows the text: a screen takes no input while it comes in.
    void click(engine::Vec2 point, const std::string& text);
    /// The same for the back key, to the title menu.
    void escapeToTitle();

    // Each of these starts on the title menu.
    void openLobby() { click({320, 616}, "TAG_MENU_PLAY"); }
    void openShop() { click({320, 276}, "TAG_MENU_SHOP"); }
    /// Returns as the stage-clear screen shows its buttons. On the board the snake takes the first
    /// tile, laid in her column on row 6, and turns right to a star.
    void winStage1();
    /// Lets the snake run off the board, and returns when the score page has loaded.
    void playFreeMode();

private:
    bool logShows(const std::string& text, double seconds);
    void repeatUntil(const std::function<void()>& action, const std::string& text);

    std::size_t m_read = 0;
};

}  // namespace tests
