#include "platform/page/Confinement.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <seccomp.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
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

/// Exits with this when the kernel refuses what the child tried, with the reason expected.
constexpr int REFUSED = 42;

/// What a confined process meets when it tries a call.
enum class Meets {
    /// The end of the whole process.
    End,
    /// A refusal as a file that is out of its reach, where the kernel can limit reading.
    RefusalToRead,
    /// A refusal as a call that this kernel does not know, after which the C library falls back.
    RefusalAsUnknown,
};

struct Attempt {
    std::function<long()> call;
    Meets meets = Meets::End;
};

/// Locks the whole of a file that is open to be read, as a store's lock is taken.
long lockToRead(int descriptor, int command) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(descriptor, command, &lock);
}

/// The arguments of `clone3` for a plain fork: no flags, and SIGCHLD as the signal at its end.
std::array<std::uint64_t, 8> forkArguments() {
    constexpr std::size_t EXIT_SIGNAL = 4;
    std::array<std::uint64_t, 8> arguments{};
    arguments[EXIT_SIGNAL] = SIGCHLD;
    return arguments;
}

TEST_F(Confinement, MeetsEachCallBeyondLayingOutAPageWithItsRule) {
    const std::string folder = std::filesystem::path(file()).parent_path();
    // Open before, as the game's socket is.
    const int held = open(file().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    std::map<std::string, Attempt> attempts{
        {"reads a file of its own folder",
         {[&] { return open(file().c_str(), O_RDONLY); }, Meets::RefusalToRead}},
        {"lists its own folder",
         {[&] { return open(folder.c_str(), O_RDONLY | O_DIRECTORY); }, Meets::RefusalToRead}},
        {"reads another process's environment",
         {[] {
              const std::string environment = "/proc/" + std::to_string(getppid()) + "/environ";
              return open(environment.c_str(), O_RDONLY);
          },
          Meets::RefusalToRead}},
        {"writes a file", {[&] { return open(fresh().c_str(), O_WRONLY | O_CREAT, 0600); }}},
        {"creates a file to read",
         {[&] { return open(fresh().c_str(), O_RDONLY | O_CREAT, 0600); }}},
        {"opens a file to change", {[&] { return open(file().c_str(), O_RDWR); }}},
        {"empties a file", {[&] { return open(file().c_str(), O_RDONLY | O_TRUNC); }}},
        {"writes a file from a thread of its own", {[&] {
             std::thread([&] { open(fresh().c_str(), O_WRONLY | O_CREAT, 0600); }).join();
             return 0L;
         }}},
        {"removes a file", {[&] { return unlink(file().c_str()); }}},
        {"renames a file", {[&] { return rename(file().c_str(), fresh().c_str()); }}},
        {"makes a folder", {[&] { return mkdir(fresh().c_str(), 0700); }}},
        {"locks a file", {[&] { return lockToRead(held, F_SETLK); }}},
        {"waits to lock a file", {[&] { return lockToRead(held, F_SETLKW); }}},
        {"locks a file by the other kind of lock", {[&] { return flock(held, LOCK_SH); }}},
        {"runs a program", {[] { return execl("/bin/true", "true", nullptr); }}},
        {"starts a process", {[] { return fork(); }}},
        {"starts a process through the newer call",
         {[] {
              std::array<std::uint64_t, 8> arguments = forkArguments();
              return syscall(SYS_clone3, arguments.data(), sizeof arguments);
          },
          Meets::RefusalAsUnknown}},
        {"spawns a program", {[] {
             pid_t child = 0;
             char* arguments[] = {nullptr};
             return posix_spawn(&child, "/bin/true", nullptr, nullptr, arguments, nullptr);
         }}},
        {"opens a socket", {[] { return socket(AF_INET, SOCK_STREAM, 0); }}},
        {"opens a local socket", {[] { return socket(AF_UNIX, SOCK_STREAM, 0); }}},
        {"signals another process", {[] { return kill(getppid(), 0); }}},
        {"signals a thread of another process",
         {[] { return syscall(SYS_tgkill, getppid(), getppid(), 0); }}},
        {"traces another process",
         {[] { return ptrace(PTRACE_SEIZE, getppid(), nullptr, nullptr); }}},
        {"lets any process trace it", {[] { return prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY); }}},
        {"takes another user's rights", {[] { return setuid(0); }}},
    };
    // Where the C library never makes the older call for itself.
    if (const int oldOpen = seccomp_syscall_resolve_name("open"); oldOpen != __NR_SCMP_ERROR) {
        attempts.emplace("writes a file through the older call",
                         Attempt{[&, oldOpen] {
                                     return syscall(oldOpen, fresh().c_str(), O_WRONLY | O_CREAT,
                                                    0600);
                                 },
                                 Meets::End});
    }

    for (const auto& [what, attempt] : attempts) {
        if (attempt.meets == Meets::RefusalToRead && !platform::page::canConfineReading()) continue;
        if (attempt.meets == Meets::End) {
            EXPECT_EXIT(confined([&] { attempt.call(); }), testing::KilledBySignal(SIGSYS), "")
                << what;
        } else {
            const int reason = attempt.meets == Meets::RefusalToRead ? EACCES : ENOSYS;
            EXPECT_EXIT(confined([&] {
                            if (attempt.call() < 0 && errno == reason) std::_Exit(REFUSED);
                        }),
                        testing::ExitedWithCode(REFUSED), "")
                << what;
        }
        EXPECT_TRUE(isUntouched()) << what;
    }
    close(held);
}

TEST_F(Confinement, BindsAThreadThatWasRunningBeforeIt) {
    EXPECT_EXIT(
        {
            std::atomic<bool> bound = false;
            std::thread earlier([&] {
                while (!bound) std::this_thread::yield();
                open(fresh().c_str(), O_WRONLY | O_CREAT, 0600);
            });
            platform::page::confine();
            bound = true;
            earlier.join();
            std::_Exit(EXIT_SUCCESS);
        },
        testing::KilledBySignal(SIGSYS), "");
    EXPECT_TRUE(isUntouched());
}

}  // namespace
}  // namespace online
