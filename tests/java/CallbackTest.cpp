// The native callbacks as the Java side makes them: from a thread of its own, at any moment, also
// while the game is ending. No Java machine is needed for that.

#include <gmock/gmock.h>
#include <jni.h>

#include <atomic>
#include <thread>

#include "tests/support/Game.h"

extern "C" void Java_org_quorvex_cpp_AppActivity_onAdEndCppFunction(JNIEnv*, jobject, jboolean);

namespace tests {
namespace {

TEST(JavaCallbacks, ComeSafelyWhileGamesBeginAndEnd) {
    std::atomic<bool> over = false;
    std::atomic<bool> stopped = false;
    std::atomic<long> reports = 0;
    // Whole videos, which only write to the store, and once a game one that shows a message.
    const std::jthread javaSide([&] {
        while (!over) {
            const jboolean watched = stopped.exchange(false) ? JNI_FALSE : JNI_TRUE;
            Java_org_quorvex_cpp_AppActivity_onAdEndCppFunction(nullptr, nullptr, watched);
            ++reports;
        }
    });
    for (int round = 0; round < 500; ++round) {
        Game game(round);
        stopped = true;
        game.wait(0.1);
    }
    over = true;
    EXPECT_GT(reports, 0);
}

}  // namespace
}  // namespace tests
