// Starts what a test of the real program starts, a virtual display and the game on it, says so with
// the display's name, and waits to be killed: the test that starts it sees that those end with it.

#include <cstdio>
#include <cstdlib>

#include "tests/program/RunningGame.h"

int main() {
    const tests::VirtualDisplay display;
    const tests::TempFolder data;
    tests::RunningGame game(data.path());
    game.await("out singleton");
    std::printf("ready on %s\n", std::getenv("DISPLAY"));
    std::fflush(stdout);
    for (;;) tests::pause(60);
}
