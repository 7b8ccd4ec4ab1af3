#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "desktop/FailureWindow.h"
#include "tests/program/VirtualDisplay.h"

namespace {

using tests::eventually;

/// How long the window and the player wait for each other.
constexpr double PATIENCE_SECONDS = 2;

void pushKey(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym = {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 0};
    SDL_PushEvent(&event);
}

bool keysWaiting() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0; }

// The Enter that started the game may be let go of only once its window is up; SDL hands on such a
// release from another window system, or from a key that it saw pressed before. The window runs on
// this thread, as in the game, and the keys come from another.
TEST(FailureWindow, StaysUntilAKeyIsPressedInItNotOnlyReleased) {
    const tests::VirtualDisplay display;
    desktop::Options options;
    options.assetDir = MORVEL_ASSET_DIR;
    std::atomic<bool> closed = false;
    bool closedByARelease = false;
    bool closedByAKey = false;
    std::thread player([&] {
        // The window takes events from the queue in order, from as soon as SDL has one.
        if (!eventually([] { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }, PATIENCE_SECONDS)) return;
        pushKey(SDL_KEYUP);
        if (eventually([] { return !keysWaiting(); }, PATIENCE_SECONDS)) tests::pause(0.2);
        closedByARelease = closed;
        pushKey(SDL_KEYDOWN);
        pushKey(SDL_KEYUP);
        closedByAKey = eventually([&] { return closed.load(); }, PATIENCE_SECONDS);
        if (!closedByAKey) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    desktop::showFailure("The test is failing on purpose.", options, desktop::Failure::AtStart);
    closed = true;
    player.join();

    EXPECT_FALSE(closedByARelease) << "a key that was let go of, but not pressed, closed it";
    EXPECT_TRUE(closedByAKey) << "a key pressed and let go of left it open";
}

}  // namespace
