#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/online/Waiting.h"
#include "tests/support/EndWithParent.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace online {
namespace {

namespace fs = std::filesystem;

/// The suites that lay pages out with the page program and hold it to its rules.
const std::set<std::string> PAGE_SUITES{"Confinement", "PageProcessRenderer"};

/// How many tests those suites hold in this program.
int pageTestCount() {
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    int count = 0;
    for (int suite = 0; suite < all.total_test_suite_count(); ++suite) {
        if (PAGE_SUITES.contains(all.GetTestSuite(suite)->name())) {
            count += all.GetTestSuite(suite)->total_test_count();
        }
    }
    return count;
}

/// This process's environment, with these variables set.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const auto isSet = [&entry](const std::string& setting) {
            return entry.starts_with(setting.substr(0, setting.find('=') + 1));
        };
        if (std::ranges::none_of(settings, isSet)) environment.push_back(entry);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Outcome {
    int status = -1;
    std::string output;
};

/// Runs the program as the user, and waits for it to end; it ends with this process at the latest.
/// Between the fork and the program, the child makes only the calls that are safe there.
Outcome runAs(const passwd& user, const fs::path& folder, std::vector<std::string> arguments,
              std::vector<std::string> environment) {
    const std::vector<char*> argumentPointers = pointersTo(arguments);
    const std::vector<char*> environmentPointers = pointersTo(environment);
    std::array<int, 2> output{};
    if (pipe2(output.data(), O_CLOEXEC) != 0) return {};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        constexpr int CANNOT_RUN = 127;
        if (dup2(output[1], STDOUT_FILENO) >= 0 && dup2(output[1], STDERR_FILENO) >= 0 &&
            setgroups(0, nullptr) == 0 && setgid(user.pw_gid) == 0 && setuid(user.pw_uid) == 0 &&
            tests::endWithParent(parent) && chdir(folder.c_str()) == 0) {
            execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        }
        _exit(CANNOT_RUN);
    }
    close(output[1]);
    Outcome run;
    std::array<char, 4096> buffer{};
    for (ssize_t length = 0; (length = read(output[0], buffer.data(), buffer.size())) > 0;) {
        run.output.append(buffer.data(), length);
    }
    close(output[0]);
    if (child < 0 || waitpid(child, &run.status, 0) != child) return {};
    return run;
}

// As root, the kernel confines a process even where a step is missing that it needs for anyone
// else, so every page could fail for a player and no test run as root would see it.
TEST(AsAPlayer, ThePageProgramLaysOutPagesAndKeepsToItsRules) {
    if (geteuid() != 0) GTEST_SKIP() << "these tests run as a player already";
    const passwd* player = getpwnam("nobody");
    ASSERT_NE(player, nullptr);

    // The build's folder may lie where the player cannot reach, in root's home: copies go where
    // the player can.
    const tests::TempFolder folder;
    const fs::path home = folder.path() / "home";
    fs::create_directory(home);
    for (const fs::path& owned : {folder.path(), home}) {
        ASSERT_EQ(chown(owned.c_str(), player->pw_uid, player->pw_gid), 0) << owned;
    }
    const fs::path tests = folder.path() / "online_tests";
    const fs::path page = folder.path() / "morvel-page";
    fs::copy_file("/proc/self/exe", tests);
    fs::copy_file(PAGE_PROGRAM, page);

    std::string filter = "--gtest_filter=";
    for (const std::string& suite : PAGE_SUITES) filter += suite + ".*:";
    const Outcome run =
        runAs(*player, folder.path(), {tests, filter},
              environmentWith({"HOME=" + home.string(), "TMPDIR=" + folder.path().string(),
                               "MORVEL_PAGE_PROGRAM=" + page.string()}));

    const bool passed = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    const std::string allRan = "[==========] " + std::to_string(pageTestCount()) + " tests from " +
                               std::to_string(PAGE_SUITES.size()) + " test suites ran.";
    EXPECT_TRUE(passed && run.output.find(allRan) != std::string::npos) << run.output;
}

}  // namespace
}  // namespace online
