// The game among the other programs of a desktop: its own second copy, where its data folder is and
// one that cannot be made, a stalled sound server, no browser or one that outlives the game, what
// the programs that it starts are given, and the servers that its addresses name.

#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "tests/online/TestServer.h"
#include "tests/program/RunningGame.h"
#include "tests/support/ProcessState.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// A sound server that takes connections and never answers.
class StalledSoundServer {
public:
    explicit StalledSoundServer(const fs::path& path) : m_socket(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the address was zeroed, so the path
        // always ends in a null.
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        // Nothing here ever accepts. The kernel completes connections into the queue of 8 by
        // itself, so a client gets through and then waits for an answer in vain.
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket, 8) != 0) {
            throw std::runtime_error("cannot listen on " + path.string());
        }
    }
    // A copy would close the same descriptor a second time.
    StalledSoundServer(const StalledSoundServer&) = delete;
    StalledSoundServer& operator=(const StalledSoundServer&) = delete;
    ~StalledSoundServer() { close(m_socket); }

private:
    int m_socket;
};

/// The soft limit of open files of a running process.
rlim_t openFilesLimit(pid_t process) {
    constexpr std::string_view NAME = "Max open files";
    std::istringstream limits(contentsOf(procOf(process, "limits")));
    for (std::string line; std::getline(limits, line);) {
        // The line gives its name, the soft limit, the hard limit and the unit. stoul skips the
        // blanks after the name and stops after the first number, which is the soft one.
        if (line.starts_with(NAME)) return std::stoul(line.substr(NAME.size()));
    }
    // No process that has files open runs under a limit of 0, so this stands for a line that was
    // not found.
    return 0;
}

/// The processes that the parent has started and that now run the named program.
std::vector<pid_t> childrenOf(pid_t parent, const std::string& program) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Besides processes, /proc holds entries with names such as "self", on which stoi would
        // throw.
        if (!std::isdigit(static_cast<unsigned char>(name.front()))) continue;
        const pid_t process = std::stoi(name);
        const auto state = stateOf(process);
        // A process may end between being listed and being read, and is then passed over. The name
        // is compared too, because a child that has been forked but has not yet run its program
        // still bears its parent's.
        if (state && state->parent == parent && state->program == program) {
            children.push_back(process);
        }
    }
    return children;
}

// Each test gets a new display and folder, so no window, lock or store of one test reaches the
// next.
class Desktop : public testing::Test {
protected:
    /// A folder of its own with an `xdg-open` that runs the script; the game finds it first on
    /// the PATH that this returns, followed by `rest`.
    std::string opener(const std::string& place, const std::string& script,
                       const std::string& rest = "") {
        // Openers with different places lie in folders of their own, so one test can have several
        // at a time.
        fs::create_directory(folder.path() / place);
        const fs::path program = folder.write(place + "/xdg-open", "#!/bin/sh\n" + script);
        // Without the right to execute it, a search along the PATH would not run the script.
        fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
        // With an empty `rest`, the script's folder is the whole PATH, and the script can use only
        // what the shell has built in, such as echo and exit. One that runs sleep needs the
        // system's folders as well.
        return "PATH=" + (folder.path() / place).string() + rest;
    }

    VirtualDisplay display;
    TempFolder folder;
    // Only a path: the fixture does not make the folder. It is built from `folder`, which
    // therefore has to be declared first.
    const fs::path data = folder.path() / "data";
};

TEST_F(Desktop, OneCopyRunsOnADataFolderAndAKillFreesIt) {
    RunningGame first(data);
    first.await("out singleton");

    // The same data folder while the first copy still runs, so this one has to show its message
    // and, once the box is closed, exit with 1.
    Process second({PROGRAM, "--data-dir", data});
    EXPECT_TRUE(display.showsMessage());
    VirtualDisplay::xdotool({"mousemove", "320", "568", "key", "Escape"});
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.output(), "morvel: another copy of Morvel is running on the data folder " +
                                   data.string() + "\n");

    // The first goes on as it was, with its store. The box had the keyboard; without a window
    // manager, nobody hands it back.
    VirtualDisplay::xdotool({"search", "--name", "^morvel$", "windowfocus"});
    first.openShop();
    first.escapeToTitle();
    // SIGKILL leaves the game no chance to tidy up, so the third copy can start only if the hold
    // on the folder ends with the process itself. The exit code of -1 stands for an end by a
    // signal.
    kill(first.id(), SIGKILL);
    EXPECT_EQ(first.exitCode(), -1);

    RunningGame third(data);
    third.await("out singleton");
    // Unlike the kill above, SIGTERM can be handled, and the game is expected to end in order with
    // 0.
    kill(third.id(), SIGTERM);
    EXPECT_EQ(third.exitCode(), 0) << third.output();
}

TEST_F(Desktop, AFailureIsShownUntilClickedAndWithoutADisplayOnlyWritten) {
    // The parent of this path is a plain file, so no folder can be made there, whatever rights the
    // user has.
    const std::string below = folder.write("file", "") + "/below";
    Process shown({PROGRAM, "--data-dir", below});
    EXPECT_TRUE(display.showsMessage());
    VirtualDisplay::xdotool({"search", "--name", "^Morvel cannot start$"});
    VirtualDisplay::click({320, 568});
    EXPECT_EQ(shown.exitCode(), 1);

    // Without DISPLAY there is nowhere to show a window and nobody to click, so the program has to
    // end by itself.
    Process written({"--unset=DISPLAY", PROGRAM, "--data-dir", below});
    EXPECT_EQ(written.exitCode(), 1);
    for (const Process* program : {&shown, &written}) {
        EXPECT_THAT(program->output(), HasSubstr("cannot make the data folder"));
        // The reason has to be written once, on a single line, whether or not a window showed it
        // too.
        EXPECT_EQ(std::ranges::count(program->output(), '\n'), 1) << program->output();
    }
}

TEST_F(Desktop, ExitsAtOnceWhileTheSoundServerStalls) {
    const fs::path socket = folder.path() / "sound";
    // Declared before the game, so that it still listens while the game ends.
    const StalledSoundServer server(socket);
    RunningGame game(data, {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + socket.string()});
    game.await("out singleton");
    VirtualDisplay::xdotool({"mousemove", "5", "5", "key", "Escape"});
    EXPECT_EQ(game.exitCode(), 0);
    // Those words would mean that the game had given up on the server before it ended. Their
    // absence shows that the exit came while the server was still being waited for.
    EXPECT_THAT(game.output(), Not(HasSubstr("no sound"))) << "it waited for the sound server";
}

TEST_F(Desktop, SaysSoWhenNoBrowserOpensTheStorePage) {
    const fs::path opened = folder.path() / "opened";
    // A map goes through its keys in order: failing, missing, working. Only the last writes the
    // file `opened`, so no earlier round can have left it there. The folder of "missing" is never
    // made, so no xdg-open is found at all.
    const std::map<std::string, std::string> paths{
        {"working", opener("working", "echo \"$1\" > " + opened.string() + "\n")},
        {"failing", opener("failing", "exit 3\n")},
        {"missing", "PATH=" + (folder.path() / "missing").string()}};
    for (const auto& [place, path] : paths) {
        RunningGame game(data, {path, "STORE_PAGE_ROOT=http://store.test/details"});
        game.openLobby();
        game.click({320, 266}, "open outside: http://store.test/details?id=com.ozzu.mmorvel");
        if (place == "working") {
            EXPECT_TRUE(eventually([&] { return fs::exists(opened); }));
            EXPECT_EQ(contentsOf(opened), "http://store.test/details?id=com.ozzu.mmorvel\n");
            // The browser has been started by now, so this looks for a message that must not come.
            EXPECT_FALSE(display.showsMessage(2));
        } else {
            EXPECT_TRUE(display.showsMessage()) << place;
            game.await("could not open http://store.test/details");
        }
    }
}

TEST_F(Desktop, ABrowserThatOutlivesTheGameDoesNotHoldItsDataFolder) {
    const fs::path browser = folder.path() / "browser";
    // The script writes its process number and then becomes sleep through exec, which keeps the
    // number. The file therefore names the process that goes on running.
    const std::string path =
        opener("opener", "echo $$ > " + browser.string() + "\nexec sleep 60\n", ":/usr/bin:/bin");
    {
        // The block ends this game before the next one is started on the same folder.
        RunningGame game(data, {path});
        game.openLobby();
        game.click({320, 266}, "open outside");
        EXPECT_TRUE(eventually([&] { return !contentsOf(browser).empty(); }));
        kill(game.id(), SIGTERM);
        EXPECT_EQ(game.exitCode(), 0) << game.output();
    }
    const pid_t stillOpen = std::stoi(contentsOf(browser));
    // Signal 0 sends nothing and only asks whether the process exists. Had the browser ended with
    // the game, the start below would prove nothing.
    EXPECT_EQ(kill(stillOpen, 0), 0);

    // Gets to its title only if the browser did not inherit what holds the data folder.
    RunningGame next(data);
    next.await("out singleton");
    // The sleep is no child of this test and would otherwise linger for up to a minute.
    kill(stillOpen, SIGKILL);
}

TEST_F(Desktop, WhatItStartsGetsThePlayersLimitOfOpenFilesAndNoneOfItsDescriptors) {
    // Below what the local server asks for, so that the game raises its own.
    constexpr rlim_t PLAYERS = 1000;
    rlimit ours{};
    getrlimit(RLIMIT_NOFILE, &ours);
    // An ordinary process can raise its soft limit only as far as the hard one, so a hard limit of
    // 1000 or less would leave the game nothing to raise.
    ASSERT_GT(ours.rlim_max, PLAYERS) << "the game could not raise its limit";
    const online::TestServer neverAnswers;
    const fs::path browser = folder.path() / "browser";
    const std::string path =
        opener("opener", "echo $$ > " + browser.string() + "\nexec \"" + SELF_STOPPING + "\"\n",
               ":/usr/bin:/bin");

    // Lowers only the soft limit. The hard one stays, as an ordinary process could not raise it
    // again.
    const rlimit players{PLAYERS, ours.rlim_max};
    // A process inherits its limits when it starts, so the lower one is needed just around the
    // start of the game and is then put back for the test itself.
    setrlimit(RLIMIT_NOFILE, &players);
    RunningGame game(data, {path}, {"--board-server", neverAnswers.url("/board")});
    setrlimit(RLIMIT_NOFILE, &ours);
    game.await("out singleton");
    // Shows that the game did raise its own limit; otherwise the equal limits of its children
    // below would say nothing.
    EXPECT_GT(openFilesLimit(game.id()), PLAYERS);

    // The page process lives while its page is on the way.
    game.click({320, 156}, "touch TAG_MENU_WEBSITE");
    game.await("Started Loading");
    // Filled anew at each try of the wait below, so after it the list holds the children of the
    // last look.
    std::vector<pid_t> pages;
    EXPECT_TRUE(
        eventually([&] { return !(pages = childrenOf(game.id(), "morvel-page")).empty(); }));
    for (const pid_t page : pages) {
        // The player's limit, not the higher one that the game has by now: it has to be put back
        // for what the game starts.
        EXPECT_EQ(openFilesLimit(page), PLAYERS);
        // Its input is the game's socket, and what its libraries say goes nowhere.
        std::map<int, fs::path> given = descriptorsOf(page);
        EXPECT_THAT(given[0].string(), testing::StartsWith("socket:"));
        EXPECT_EQ(given[1], fs::path("/dev/null"));
        EXPECT_EQ(given[2], fs::path("/dev/null"));
    }
    game.escapeToTitle();

    game.openLobby();
    game.click({320, 266}, "open outside");
    EXPECT_TRUE(eventually([&] { return !contentsOf(browser).empty(); }));
    // The number that the shell wrote is still right after its exec, which changes the program but
    // not the process.
    const pid_t opened = std::stoi(contentsOf(browser));
    // What the opener hands on to the browser that it starts, once the shell has gone.
    // Once the shell has gone, and the browser has started.
    EXPECT_TRUE(stopsSoon(opened));
    EXPECT_EQ(openFilesLimit(opened), PLAYERS);
    std::map<int, fs::path> standard = descriptorsOf(game.id());
    // Leaves the game's descriptors 0, 1 and 2. As the comparison below is of whole maps, a single
    // further descriptor in the opened program fails it.
    std::erase_if(standard, [](const auto& descriptor) { return descriptor.first > 2; });
    EXPECT_EQ(descriptorsOf(opened), standard);
    // SIGKILL ends a process even while it is stopped.
    kill(opened, SIGKILL);
}

TEST_F(Desktop, KeepsItsDataWhereTheReadmeSays) {
    const fs::path home = folder.path() / "home";
    const fs::path xdg = folder.path() / "xdg";
    const fs::path given = folder.path() / "given";
    const fs::path usual = home / ".local/share/morvel";
    // Each case gives the environment, the options and the folder expected. An empty or a relative
    // XDG_DATA_HOME counts as none, and --data-dir goes before the variable.
    const std::vector<std::tuple<Lines, Lines, fs::path>> cases{
        {{}, {}, usual},
        {{"XDG_DATA_HOME=" + xdg.string()}, {}, xdg / "morvel"},
        {{"XDG_DATA_HOME="}, {}, usual},
        {{"XDG_DATA_HOME=xdg"}, {}, usual},
        {{"XDG_DATA_HOME=" + xdg.string()}, {"--data-dir", given}, given}};
    for (const auto& [environment, options, expected] : cases) {
        // Run from the test's folder, where a relative path would lead.
        Lines command{"--chdir=" + folder.path().string(),
                      "--unset=XDG_DATA_HOME",
                      "--unset=SCORE_SERVER_ROOT",
                      "--unset=BOARD_SERVER_ROOT",
                      "HOME=" + home.string(),
                      "SDL_AUDIODRIVER=dummy",
                      "SDL_RENDER_DRIVER=software"};
        // The order matters: the variables have to come before the name of the program, and what
        // follows the name goes to the game as its options.
        command.insert(command.end(), environment.begin(), environment.end());
        command.insert(command.end(), {PROGRAM, "--verbose", "--window", "640x1136"});
        command.insert(command.end(), options.begin(), options.end());
        // Started as a plain process, since RunningGame is given a data folder and here the game
        // has to choose its own.
        Process game(command);
        EXPECT_TRUE(eventually([&] {
            return game.output().find("out singleton") != std::string::npos;
        })) << game.output();
        kill(game.id(), SIGTERM);
        EXPECT_EQ(game.exitCode(), 0);

        std::vector<fs::path> stores;
        // Searches the whole folder and not just the expected place, so that a store made anywhere
        // else in it fails the case too. A relative "xdg" would show up here as
        // xdg/morvel/store.db.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            if (entry.path().filename() == "store.db") stores.push_back(entry.path());
        }
        EXPECT_THAT(stores, ElementsAre(expected / "store.db"))
            << testing::PrintToString(environment);
        // A store left by one case would be found again in the next. Folders that a case never
        // made are passed over without an error.
        for (const fs::path& made : {home, xdg, given}) fs::remove_all(made);
    }
}

TEST_F(Desktop, AsksTheSameOfItsServersWhetherTheirAddressesEndInASlashOrNot) {
    const std::string page = online::reply("<p>a page</p>");
    online::TestServer server({{"/base", page},
                               {"/base/ozzu/score/scoreList.do", page},
                               {"/base/ozzu/bbs/ozzuFree/bbmList.do", page}});
    const std::string root = server.url("/base");
    // A set, so neither the order of the requests nor a repeated one matters. The paths hold a
    // single slash after /base, which a root that ends in a slash must not double.
    const std::set<std::string> asked{"/base",
                                      "/base/ozzu/score/scoreList.do?lvl=0&targetCd=TOLVANIBRECK",
                                      "/base/ozzu/bbs/ozzuFree/bbmList.do"};
    // The slash at the end of a root has to go here as well, before the question mark. The line
    // break comes from the script's echo.
    const std::string storePage = root + "?id=com.ozzu.mmorvel\n";

    const fs::path opened = folder.path() / "opened";
    const std::string path =
        opener("opener", "echo \"$1\" > " + opened.string() + "\n", ":/usr/bin:/bin");
    // Each address is given once by option and once by environment with a slash, and once without.
    const std::vector<std::pair<Lines, Lines>> cases{
        {{path},
         {"--score-server", root + "/", "--board-server", root + "/", "--store-page", root + "/"}},
        {{path, "SCORE_SERVER_ROOT=" + root + "/", "BOARD_SERVER_ROOT=" + root + "/",
          "STORE_PAGE_ROOT=" + root + "/"},
         {}},
        {{path, "BOARD_SERVER_ROOT=" + root, "STORE_PAGE_ROOT=" + root}, {"--score-server", root}}};
    for (const auto& [environment, options] : cases) {
        // One server serves all the cases and its list of targets keeps growing, so the length at
        // the start marks where this case's requests begin.
        const std::size_t before = server.targets().size();
        // Otherwise the address left by the last case would end the wait below too early and could
        // pass for this one's.
        fs::remove(opened);
        RunningGame game(data, environment, options);
        game.click({320, 396}, "touch TAG_MENU_SCORE");
        game.await("Started Loading");
        game.escapeToTitle();
        game.click({320, 156}, "touch TAG_MENU_WEBSITE");
        game.await("Started Loading");
        game.escapeToTitle();
        game.openLobby();
        game.click({320, 266}, "open outside");

        const auto targets = [&] {
            const std::vector<std::string> all = server.targets();
            return std::set(all.begin() + static_cast<long>(before), all.end());
        };
        // Waits for as many different requests as are expected, and for the opener's file. Which
        // requests they were is compared only afterwards, so a wrong one shows up in the failure
        // by name.
        EXPECT_TRUE(eventually(
            [&] { return targets().size() >= asked.size() && !contentsOf(opened).empty(); }, 10));
        const std::string given =
            testing::PrintToString(environment) + testing::PrintToString(options);
        // Names the case in a failure, as all three run through the same checks.
        EXPECT_EQ(targets(), asked) << given;
        EXPECT_EQ(contentsOf(opened), storePage) << given;
    }
}

}  // namespace
}  // namespace tests
