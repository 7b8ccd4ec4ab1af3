#include "platform/page/Confinement.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

#include "platform/Owned.h"
#include "tests/support/TempFolder.h"

namespace online {
namespace {

using tests::contentsOf;

constexpr const char* KEPT = "kept";

/// A process that has confined itself, in a folder of files that it has no business changing.
class Confinement : public testing::Test {
protected:
    Confinement() { m_file = m_folder.write("file", KEPT); }

    [[nodiscard]] std::string file() const { return m_file; }
    [[nodiscard]] std::string fresh() const { return m_folder.path() / "fresh"; }
    [[nodiscard]] bool isUntouched() const {
        return contentsOf(m_file) == KEPT && !std::filesystem::exists(fresh()) &&
               std::distance(std::filesystem::directory_iterator(m_folder.path()), {}) == 1;
    }

private:
    tests::TempFolder m_folder;
    std::string m_file;
};

/// The file of the font that fontconfig chooses for plain text, which laying out a page reads. The
/// configuration is this function's own, which it can release: fontconfig keeps its shared one to
/// the end, which the leak checker would report.
std::filesystem::path plainFont() {
    const platform::Owned<FcConfig, FcConfigDestroy> config(FcInitLoadConfigAndFonts());
    const platform::Owned<FcPattern, FcPatternDestroy> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const platform::Owned<FcPattern, FcPatternDestroy> font(
        FcFontMatch(config.get(), pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!font || FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(file);
}

/// Runs `attempt` confined, in a child process, and ends it.
void confined(const std::function<void()>& attempt) {
    platform::page::confine();
    attempt();
    std::_Exit(EXIT_SUCCESS);
}

TEST_F(Confinement, LeavesWhatLayingOutAPageNeeds) {
    const std::filesystem::path font = plainFont();
    const std::string glyphs = contentsOf(font);
    ASSERT_FALSE(glyphs.empty()) << font;
    std::array<int, 2> ends{};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()), 0);
    EXPECT_EXIT(confined([&] {
                    if (contentsOf(font) != glyphs) std::_Exit(EXIT_FAILURE);
                    if (std::filesystem::directory_iterator(font.parent_path()) ==
                        std::filesystem::directory_iterator()) {
                        std::_Exit(EXIT_FAILURE);
                    }
                    std::thread([] {}).join();
                    const char byte = 'x';
                    if (send(ends[0], &byte, 1, 0) != 1) std::_Exit(EXIT_FAILURE);
                    // Its own signal ends it, as an abort would.
                    if (raise(SIGUSR1) != 0) std::_Exit(EXIT_FAILURE);
                }),
                testing::KilledBySignal(SIGUSR1), "");
    char byte = 0;
    EXPECT_EQ(recv(ends[1], &byte, 1, MSG_DONTWAIT), 1);
    close(ends[0]);
    close(ends[1]);
}

/// Exits with this when the kernel refuses what the child tried, with the reason it gave.
constexpr int REFUSED = 42;

void expectRefused(int result) {
    if (result < 0 && errno == EACCES) std::_Exit(REFUSED);
}

TEST_F(Confinement, ReadsNothingBeyondWhatLayingOutAPageNeeds) {
    if (!platform::page::canConfineReading()) GTEST_SKIP() << "the kernel cannot limit reading";
    const std::map<std::string, std::function<void()>> attempts{
        {"reads a file of its own folder", [&] { expectRefused(open(file().c_str(), O_RDONLY)); }},
        {"lists its own folder",
         [&] {
             expectRefused(
                 open(std::filesystem::path(file()).parent_path().c_str(), O_RDONLY | O_DIRECTORY));
         }},
    };
    for (const auto& [what, attempt] : attempts) {
        EXPECT_EXIT(confined(attempt), testing::ExitedWithCode(REFUSED), "") << what;
    }
}

TEST_F(Confinement, EndsTheProcessThatReachesForMore) {
    const std::map<std::string, std::function<void()>> attempts{
        {"writes a file", [&] { open(fresh().c_str(), O_WRONLY | O_CREAT, 0600); }},
        {"creates a file to read", [&] { open(fresh().c_str(), O_RDONLY | O_CREAT, 0600); }},
        {"opens a file to change", [&] { open(file().c_str(), O_RDWR); }},
        {"empties a file", [&] { open(file().c_str(), O_RDONLY | O_TRUNC); }},
        {"removes a file", [&] { unlink(file().c_str()); }},
        {"renames a file", [&] { rename(file().c_str(), fresh().c_str()); }},
        {"makes a folder", [&] { mkdir(fresh().c_str(), 0700); }},
        {"runs a program", [] { execl("/bin/true", "true", nullptr); }},
        {"starts a process", [] { fork(); }},
        {"spawns a program",
         [] {
             pid_t child = 0;
             char* arguments[] = {nullptr};
             posix_spawn(&child, "/bin/true", nullptr, nullptr, arguments, nullptr);
         }},
        {"opens a socket", [] { socket(AF_INET, SOCK_STREAM, 0); }},
        {"opens a local socket", [] { socket(AF_UNIX, SOCK_STREAM, 0); }},
        {"signals another process", [] { kill(getppid(), 0); }},
        {"traces another process", [] { ptrace(PTRACE_SEIZE, getppid(), nullptr, nullptr); }},
        {"takes another user's rights", [] { setuid(0); }},
    };
    for (const auto& [what, attempt] : attempts) {
        EXPECT_EXIT(confined(attempt), testing::KilledBySignal(SIGSYS), "") << what;
        EXPECT_TRUE(isUntouched()) << what;
    }
}

}  // namespace
}  // namespace online
