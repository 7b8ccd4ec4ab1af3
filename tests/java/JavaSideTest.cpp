// libmorvel.so in a real Java machine. A process can start only one, so each test needs a process
// of its own, as ctest gives it; run together, all but the first are skipped.

#include <gmock/gmock.h>

#include "engine/Application.h"
#include "jni/JniBridge.h"
#include "tests/support/Game.h"

namespace tests {
namespace {

// Holds one test's Java machine, its activity class and its game. Nothing here destroys the
// machine, so it lives until the process ends, after the game is gone.
class JavaSide : public testing::Test {
protected:
    void SetUp() override {
        JavaVM* machine = nullptr;
        jsize machines = 0;
        ASSERT_EQ(JNI_GetCreatedJavaVMs(&machine, 1, &machines), JNI_OK);
        if (machines > 0) {
            GTEST_SKIP() << "this process has started its Java machine already, and it can start "
                            "only one: run each test in a process of its own";
        }
    }

    /// Starts the app, and the game as far as the proceed button of stage 11.
    void proceed(const std::string& classFolder, const std::string& video) {
        Lines texts{"-Djava.class.path=" MORVEL_CLASSES "/" + classFolder,
                    "-Djava.library.path=" MORVEL_BUILD_DIR, "-Dvideo=" + video, "-Xcheck:jni"};
        std::vector<JavaVMOption> options;
        // Each option points into its string, so the loop takes references, and texts must stay
        // unchanged until the machine is created.
        for (std::string& text : texts) options.push_back({text.data(), nullptr});
        JavaVMInitArgs arguments{JNI_VERSION_1_8, static_cast<jint>(options.size()), options.data(),
                                 JNI_FALSE};
        JavaVM* machine = nullptr;
        // The environment belongs to the thread that creates the machine, so the helpers below
        // must run on that same thread.
        ASSERT_EQ(JNI_CreateJavaVM(&machine, reinterpret_cast<void**>(&m_java), &arguments),
                  JNI_OK);

        ASSERT_EQ(engine::Application::instance(), nullptr);
        // This reference stays valid after the method returns, because no Java frame lies beneath
        // this thread that could release it.
        m_activity = m_java->FindClass("org/quorvex/cpp/AppActivity");
        ASSERT_NE(engine::Application::instance(), nullptr) << "loading runs the start-up hook";

        game.emplace(1, &jni::JniBridge::instance());
        for (const char* button : {"b_start", "b_levelselect", "b_lev11_", "proceed"}) {
            game->click(button);
            game->wait(0.5);
        }
        // A Java exception does not unwind C++ code; it stays pending until someone asks, so every
        // helper ends with this check.
        EXPECT_FALSE(m_java->ExceptionCheck());
    }

    void callActivity(const char* method) {
        m_java->CallStaticVoidMethod(m_activity,
                                     m_java->GetStaticMethodID(m_activity, method, "()V"));
        EXPECT_FALSE(m_java->ExceptionCheck());
    }

    void reportVideo(bool watched) {
        m_java->CallStaticVoidMethod(
            m_activity, m_java->GetStaticMethodID(m_activity, "reportVideo", "(Z)V"), watched);
        EXPECT_FALSE(m_java->ExceptionCheck());
        game->wait(0.2);
    }

    // Optional, because the game can begin only once the Java side is up, and so that a test can
    // end it and begin another.
    std::optional<Game> game;

private:
    JNIEnv* m_java = nullptr;
    jclass m_activity = nullptr;
};

TEST_F(JavaSide, AVideoWatchedToTheEndOpensTheStage) {
    ASSERT_NO_FATAL_FAILURE(proceed("whole", "plays"));
    EXPECT_FALSE(game->shows("Message"));
    // A video left early brings the message instead of the stage, and OK has to close it before
    // the second report.
    reportVideo(false);
    EXPECT_TRUE(game->shows("If you watch the video"));
    game->click("OK");
    reportVideo(true);
    EXPECT_TRUE(game->shows("story11.png"));
}

TEST_F(JavaSide, WithNoVideoToPlayThePlayerIsAskedToTryLater) {
    ASSERT_NO_FATAL_FAILURE(proceed("whole", "none"));
    EXPECT_TRUE(game->shows("Please try again later!!"));
}

// The native side has to clear the exception too: proceed ends by checking that none is pending.
TEST_F(JavaSide, AMethodThatThrowsHasPlayedNothing) {
    ASSERT_NO_FATAL_FAILURE(proceed("whole", "throws"));
    EXPECT_TRUE(game->shows("Please try again later!!"));
}

TEST_F(JavaSide, AMissingClassOrMethodIsPassedOverInSilence) {
    ASSERT_NO_FATAL_FAILURE(proceed("without-video", "plays"));
    EXPECT_FALSE(game->shows("Message"));
    // An empty optional means that no call was made, which differs from a method that answered
    // false.
    EXPECT_EQ(jni::JniBridge::instance().callStaticBoolean("org/quorvex/cpp/AppActivity", "playAd"),
              std::nullopt);
    reportVideo(true);
    EXPECT_TRUE(game->shows("story11.png"));
}

TEST_F(JavaSide, ReportsMayComeWhileTheGameEnds) {
    ASSERT_NO_FATAL_FAILURE(proceed("whole", "plays"));
    callActivity("startReports");
    for (int round = 0; round < 300; ++round) {
        // Ending the old game first leaves a moment with no game at all, in which a report can
        // also arrive.
        game.reset();
        game.emplace(round, &jni::JniBridge::instance());
    }
    callActivity("stopReports");
}

}  // namespace
}  // namespace tests
