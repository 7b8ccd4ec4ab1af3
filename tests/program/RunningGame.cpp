/*
 * Steers a game process by what it logs: a step clicks or presses a key, then waits for a text
 * that shows the game has got there. The steps share m_read, the place in the log up to which
 * texts have been found, so waits must come in the order in which the game logs their texts.
 */
#include "tests/program/RunningGame.h"

namespace tests {
namespace {

Lines commandFor(const std::filesystem::path& dataDir, Lines environment, Lines options) {
    Lines command{"--unset=SCORE_SERVER_ROOT", "--unset=BOARD_SERVER_ROOT", "SDL_AUDIODRIVER=dummy",
                  "SDL_RENDER_DRIVER=software"};
    command.insert(command.end(), environment.begin(), environment.end());
    // What follows PROGRAM is the game's own arguments, so the environment has to go in before it.
    command.insert(command.end(),
                   {PROGRAM, "--verbose", "--window", "640x1136", "--data-dir", dataDir});
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

}  // namespace

RunningGame::RunningGame(const std::filesystem::path& dataDir, Lines environment, Lines options,
                         Standard standard)
    : Process(commandFor(dataDir, std::move(environment), std::move(options)), standard) {}

bool RunningGame::logShows(const std::string& text, double seconds) {
    std::size_t found = std::string::npos;
    // A game that has ended writes no more: what it wrote is read once more after its end.
    bool ended = false;
    eventually(
        [&] {
            // Asked before the output is read: the other way round, a line written between the
            // two, just before the end, would be missed.
            ended = hasEnded(id());
            found = output().find(text, m_read);
            return found != std::string::npos || ended;
        },
        seconds);
    if (found == std::string::npos) {
        if (ended) throw std::runtime_error("the game ended before \"" + text + "\":\n" + output());
        return false;
    }
    // "Finish Loading" found at 100 sets this to 114, so one line cannot answer two waits. A
    // timeout leaves it as it was, and the next try searches the same stretch again.
    m_read = found + text.size();
    return true;
}

void RunningGame::await(const std::string& text) {
    if (!logShows(text, 60)) throw std::runtime_error("no \"" + text + "\" in:\n" + output());
}

// Acts up to 40 times, half a second apart, then waits up to 60 seconds more without acting.
void RunningGame::repeatUntil(const std::function<void()>& action, const std::string& text) {
    for (int tries = 0; tries < 40; ++tries) {
        action();
        if (logShows(text, 0.5)) return;
    }
    await(text);
}

void RunningGame::click(engine::Vec2 point, const std::string& text) {
    repeatUntil([point] { VirtualDisplay::click(point); }, text);
}

void RunningGame::escapeToTitle() {
    repeatUntil([] { VirtualDisplay::xdotool({"key", "Escape"}); }, "out singleton");
}

void RunningGame::winStage1() {
    openLobby();
    click({320, 546}, "level select");
    click({100, 176}, "PlayMain::scene 1,0");
    // In the snake's column, level with the star; the clicks count from the countdown's end on.
    click(game::cellCentre(4, 6), "addEffect");
    await("mStageCnt = 1");
}

void RunningGame::playFreeMode() {
    openLobby();
    click({320, 406}, "newgame");
    click({320, 950}, "PlayMain::scene 0,0");
    await("EndScene::scene");
    await("response code: 200");
    await("Finish Loading");
}

}  // namespace tests
