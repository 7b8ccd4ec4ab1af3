/*
 * Plays the built game as a player would, on a virtual display with a data folder of its own, and
 * judges it by its pixels, its output, its exit code and the files it leaves. The tests prepare a
 * folder of boards, fonts, icons or a store, start the game on it, drive it by clicks and keys,
 * and wait for lines of its log or for a still picture before they compare. Some expect the game
 * to play on in spite of what they prepared, others that it refuses to start, with exit code 1 and
 * a single line of output.
 */
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <set>

#include "platform/sdl/Owned.h"
#include "platform/storage/SqliteStore.h"
#include "tests/online/TestServer.h"
#include "tests/program/RunningGame.h"
#include "tests/support/ForeignSideFiles.h"
#include "tests/support/StoreLock.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using Pixels = std::vector<std::uint32_t>;

/// The mean difference of two screenshots' green channels.
double difference(const Pixels& a, const Pixels& b) {
    // The result runs from 0 for equal pictures to 255. Both must have the same size and hold at
    // least one pixel, as the loop goes by the size of `a` and the sum is divided by it.
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i] >> 8U & 0xFFU) - int(b[i] >> 8U & 0xFFU));
    return sum / static_cast<double>(a.size());
}

/// Fonts that cannot be read: random bytes, nothing, and the first half of the real one.
Lines unreadableFonts(const std::string& font) {
    // The fixed seed gives the same bytes on each run, so that a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(font.size(), '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    return {noise, "", font.substr(0, font.size() / 2)};
}

/// A board of the stage-file format in which each character is a cell's code.
std::string boardFile(const Lines& rows) {
    // Row 0 is written under the key 1, and its cells with commas between them: "300" becomes
    // "3,0,0".
    std::string file =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        std::string codes;
        for (const char cell : rows[row]) codes += std::string(codes.empty() ? "" : ",") + cell;
        file += "<key>" + std::to_string(row + 1) + "</key><string>" + codes + "</string>\n";
    }
    return file + "</dict>\n</plist>\n";
}

/// Free mode on a board where it ends after one star.
std::string shortFreeMode() {
    // The 3 and the 2 are in neighbouring rows of the first column, one step apart.
    Lines rows(game::BOARD_ROWS, "000000000000000");
    rows[0] = "300000000000000";
    rows[1] = "200000000000000";
    return boardFile(rows);
}

/// The names of the headers of a request, in the order sent.
Lines headerNames(const std::string& request) {
    Lines names;
    const std::size_t end = request.find("\r\n\r\n");
    // `at` is the line end before a header. The last header's line end begins the blank line, so
    // `at` reaches `end` there and the body is not read as headers.
    for (std::size_t at = request.find("\r\n"); at < end; at = request.find("\r\n", at + 2)) {
        // For "\r\nHost: x" at 0 the colon is at 6, and 6 - 0 - 2 leaves the four letters of
        // "Host". The first colon ends the name, so one in the value, as before a port, does no
        // harm.
        names.push_back(request.substr(at + 2, request.find(':', at) - at - 2));
    }
    return names;
}

// Both the real font, from which the unreadable ones are made, and the way to the folder of built
// assets.
const fs::path BUILT_FONT = MORVEL_BUILD_DIR "/assets/Quicksand-Bold.ttf";
/// How long a game that should not start may take to stop: one that waits, or that has started
/// after all, fails the test within it.
constexpr double PATIENCE_S = 15;

// What the tests share: a display, a folder, and the path of a data folder that does not exist
// yet, so a test that puts files there must create it first. A game that a test body holds goes
// before these members, so its display and folder outlast it.
class RealProgram : public testing::Test {
protected:
    /// The area once the whole screen has stopped changing.
    Pixels still(engine::PixelRect area = {0, 0, 640, 1136}) {
        using Clock = std::chrono::steady_clock;
        // Any change anywhere on the screen starts this time again, even if only a part is asked
        // for, so an animation outside the area is waited for as well.
        constexpr auto STILLNESS = std::chrono::milliseconds(500);
        // Before the game has drawn, an empty screen would count as still.
        EXPECT_TRUE(eventually([this] { return display.showsPicture(); }));
        Pixels last = display.pixels();
        Clock::time_point since = Clock::now();
        EXPECT_TRUE(eventually([&] {
            pause(0.05);
            if (Pixels now = display.pixels(); now != last) {
                last = std::move(now);
                since = Clock::now();
            }
            return Clock::now() - since >= STILLNESS;
        }));
        // Taken afresh, and only the area. The wait above compared whole screens.
        return display.pixels(area);
    }

    // Leaves the game on the title again, so that a test can call it between other steps. Two
    // results can be compared pixel by pixel, as the area is the same.
    Pixels walletInShop(RunningGame& game) {
        game.openShop();
        Pixels wallet = still({176, 220, 290, 68});
        game.escapeToTitle();
        return wallet;
    }

    static void quit(RunningGame& game) {
        pause(1.5);
        VirtualDisplay::xdotool({"mousemove", "5", "5", "key", "Escape"});
        // A game that has to be killed after the 60 seconds of `exitCode` gives -1, and so fails
        // here too.
        EXPECT_EQ(game.exitCode(), 0) << game.output();
    }

    VirtualDisplay display;
    TempFolder folder;
    const fs::path data = folder.path() / "data";
};

TEST_F(RealProgram, PlaysFromAnEmptyFolderToAScorePageAndRemembersTheWallet) {
    // Short boards: stage 1 is won in three steps, free mode ends after one star.
    Lines stage1(game::BOARD_ROWS, "000000000000000");
    // The 3 and the 2 are two rows and one column apart, which makes the three steps.
    stage1[5] = "000003000000000";
    stage1[7] = "000020000000000";
    fs::create_directory(folder.path() / "boards");
    folder.write("boards/stageList1.plist", boardFile(stage1));
    folder.write("boards/stageList0.plist", shortFreeMode());
    const Lines boards{"--assets", folder.path() / "boards"};

    RunningGame first(data, {}, boards);
    // The wallet is pictured three times: before any win, after the stage, and after free mode.
    // The last picture is what the second game has to show.
    const Pixels empty = walletInShop(first);
    first.winStage1();
    first.click({321, 159}, "out singleton");
    const Pixels afterStage = walletInShop(first);
    EXPECT_TRUE(afterStage != empty);

    first.playFreeMode();
    const Pixels page = still({0, 200, 640, 300});
    // A blank or plainly filled area would have only a few different pixel values.
    EXPECT_GT(std::set(page.begin(), page.end()).size(), 100) << "the page shows";
    first.click({50, 1070}, "out singleton");
    const Pixels atTheEnd = walletInShop(first);
    quit(first);

    {
        // Read once the first game has ended, and closed by the end of this block before the
        // second starts.
        platform::SqliteStore store(data / "store.db");
        const std::string log = first.output();
        const std::string freeModeEnd = "EndScene::scene ";
        // `stoi` stops at the first character that is no digit, so the rest of the log after the
        // points does not matter.
        const int freeModePoints =
            std::stoi(log.substr(log.find(freeModeEnd) + freeModeEnd.size()));
        EXPECT_EQ(freeModePoints, 100);
        // The store was new, so the 200 in it are 100 from free mode and 100 won before it.
        EXPECT_EQ(store.getInt("now_money", 0), 100 + freeModePoints);
        // What the store holds as userKey must not appear in the output.
        EXPECT_THAT(log, Not(HasSubstr(store.getString("userKey", ""))));
    }
    RunningGame second(data, {}, boards);
    EXPECT_TRUE(walletInShop(second) == atTheEnd);
    quit(second);
}

TEST_F(RealProgram, PostsToAnotherScoreServerJustWhatItAlwaysHasThoughItServesTheBoardItself) {
    fs::create_directory(folder.path() / "boards");
    folder.write("boards/stageList0.plist", shortFreeMode());
    const std::string post = "/ozzu/score/getMyRank.do";
    // Answers both addresses, so that the game gets a reply to the post and a page to show after
    // it.
    online::TestServer scores(
        {{post,
          online::reply(
              R"({"resultVo":{"completeYn":"Y","resultCd":"1","resultData":{"userKey":"k"}}})",
              "application/json")},
         {"/ozzu/score/scoreReg.do", online::reply("<p>Your score</p>")}});

    RunningGame game(data, {},
                     {"--assets", folder.path() / "boards", "--score-server", scores.url("")});
    game.playFreeMode();
    game.escapeToTitle();
    quit(game);

    // The game has quit by now; the server has kept the request.
    const std::string posted = scores.awaitRequest(post);
    // The order of the headers is free, but one too many or one missing fails.
    EXPECT_THAT(headerNames(posted),
                testing::UnorderedElementsAre("Host", "User-Agent", "Accept", "Content-Length",
                                              "Content-Type"));
    // The blank line at the start of the expected text marks where the body begins, so nothing may
    // stand before targetCd. The score is the 100 points of the short board.
    EXPECT_THAT(posted, testing::EndsWith("\r\n\r\ntargetCd=TOLVANIBRECK&lvl=1&lvlScore=100&"
                                          "totalScore=100&userKey="));
}

TEST_F(RealProgram, LooksTheSameThroughGl) {
    // Returns the picture while the game still runs. Both runs use the same data folder, so the
    // wallet in the shop is the same.
    const auto shopWithPopup = [this](Lines environment) {
        RunningGame game(data, std::move(environment));
        game.openShop();
        game.click({161, 768}, "touch item1");
        return still();
    };
    // Drawn with no setting for the renderer, as the measure for the other. The two need not be
    // equal: a mean difference below 1.5 of 255 allows for rounding in the drawing.
    const Pixels plain = shopWithPopup({});
    // The emulated GL that is to be had here leaks.
    EXPECT_LT(difference(plain, shopWithPopup(
                                    {"SDL_RENDER_DRIVER=opengl", "ASAN_OPTIONS=detect_leaks=0"})),
              1.5);
}

TEST_F(RealProgram, PlaysMusicAndStandsStillInTheBackground) {
    const fs::path recording = folder.path() / "sound.raw";
    // SDL's disk driver writes the sound to a file instead of playing it. Silence is zero bytes,
    // so the first other byte shows that something is played.
    RunningGame game(data, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string()});
    EXPECT_TRUE(eventually(
        [&] { return contentsOf(recording).find_first_not_of('\0') != std::string::npos; }));

    game.openLobby();
    game.click({320, 546}, "level select");
    game.click({100, 176}, "PlayMain::scene 1,0");
    // With --sync this returns only once the window is gone, so the pause that follows is spent
    // wholly in the background.
    VirtualDisplay::xdotool({"search", "--name", "^morvel$", "windowunmap", "--sync"});
    pause(6);
    // The whole output is searched, so the window must also have gone before the first such line
    // could come.
    EXPECT_THAT(game.output(), Not(HasSubstr("poing")));
    VirtualDisplay::xdotool({"search", "--name", "^morvel$", "windowmap"});
    // Shows that the game goes on, and that the silence before came from the hidden window and not
    // from a stage that never runs.
    game.await("poing = 200");

    kill(game.id(), SIGTERM);
    EXPECT_EQ(game.exitCode(), 0) << game.output();
}

TEST_F(RealProgram, CarriesOnWithoutSoundAndAfterADamagedStore) {
    fs::create_directory(data);
    // Plain text, which SQLite cannot open as a database.
    folder.write("data/store.db", "this was a saved game once");
    RunningGame game(data, {"SDL_AUDIODRIVER=none"});
    EXPECT_TRUE(eventually([&] { return game.output().find("no sound") != std::string::npos; }));
    game.await("store.db.damaged");
    // Whole screens, here and below, as `difference` needs two pictures of the same size.
    const Pixels withMessage = still();
    VirtualDisplay::xdotool({"mousemove", "5", "5", "key", "Escape"});
    // A loaded machine may keep the game from drawing for longer than a still picture takes.
    EXPECT_TRUE(eventually([&] { return difference(withMessage, display.pixels()) > 10; }));
    game.openShop();
    // The damaged file is set aside under another name with its content unchanged.
    EXPECT_EQ(contentsOf(data / "store.db.damaged"), "this was a saved game once");
}

TEST_F(RealProgram, RefusesAStoreThatIsNotDamagedButCannotServeAndLeavesItAsItIs) {
    fs::create_directory(data);
    const fs::path file = data / "store.db";
    const fs::path theirs = data / "theirs";
    const fs::path notes = folder.path() / "notes.txt";
    // Set on the file before each run, so that the check after it would show a game that narrows
    // the rights of a store that it then refuses.
    constexpr auto READABLE = fs::perms(0644);
    // A table without the faults of the first four cases, so that the expected reason is the side
    // file.
    constexpr const char* PLAIN = "CREATE TABLE kv(key TEXT PRIMARY KEY, value)";
    struct Case {
        std::string sql;
        /// Puts something in the place of one of SQLite's side files.
        std::function<void()> sideFile;
        // Stands right after the store's path in the line that the game writes.
        std::string reason;
    };
    const std::vector<Case> cases{
        {"CREATE TABLE kv(key TEXT, value)", nullptr, ": its table kv"},
        {"CREATE TABLE kv(something, other)", nullptr, ": its table kv"},
        {"CREATE TABLE kv(key INTEGER PRIMARY KEY, value)", nullptr, ": its table kv"},
        {"CREATE TABLE kv(key TEXT PRIMARY KEY, value, note TEXT NOT NULL)", nullptr,
         ": its table kv"},
        // The side file that SQLite shares is a link to a file of the player's.
        {std::string(PLAIN) + "; PRAGMA journal_mode = WAL",
         [&] {
             // The link leads to a file in the data folder itself, whose content is compared after
             // the run: writing through the link would change it.
             fs::create_symlink(folder.write("data/theirs", "their own"), file.string() + "-shm");
         },
         ": its side file store.db-shm is a symbolic link"},
        // On which SQLite would wait for ever, before the window opens.
        {PLAIN, [&] { mkfifo((file.string() + "-journal").c_str(), S_IRUSR | S_IWUSR); },
         ": its side file store.db-journal is a named pipe"},
        // Which SQLite would roll back, and then delete the player's file that it names, outside
        // the data folder.
        {PLAIN, [&] { folder.write("data/store.db-journal", journalNaming(notes)); },
         ": its side file store.db-journal is not its own: it names another file"}};
    folder.write("notes.txt", "the player's notes");
    for (const auto& [sql, sideFile, reason] : cases) {
        // Replaces the store of the case before with an empty file, which SQLite takes as a new
        // database.
        folder.write("data/store.db", "");
        // The temporary object goes at the end of this line, before the side file is put in place.
        StoreLock(file).execute(sql);
        if (sideFile) sideFile();
        fs::permissions(file, READABLE);
        // Taken last of all before the start, so that only what the game does can make a
        // difference.
        const std::string before = contentsOf(file);
        std::map<std::string, fs::file_type> kinds;
        for (const auto& entry : fs::directory_iterator(data)) {
            // The type of the entry itself: a link counts as a link, not as the file it leads to.
            kinds[entry.path().filename()] = entry.symlink_status().type();
        }
        const bool hadTheirs = fs::exists(theirs);
        // Without a display, a game that took the store after all would open no window, and the
        // reason it gives would not be the expected one.
        Process game({"--unset=DISPLAY", PROGRAM, "--data-dir", data});
        // A game that waits on the named pipe is killed when the time is up and gives -1.
        EXPECT_EQ(game.exitCode(PATIENCE_S), 1) << "still running after " << PATIENCE_S << " s";
        EXPECT_THAT(game.output(), HasSubstr(file.string() + reason)) << sql;
        EXPECT_EQ(std::ranges::count(game.output(), '\n'), 1) << game.output();
        EXPECT_TRUE(contentsOf(file) == before) << sql;
        EXPECT_EQ(fs::status(file).permissions(), READABLE) << sql;
        if (hadTheirs) {
            EXPECT_EQ(contentsOf(theirs), "their own");
        }
        EXPECT_EQ(contentsOf(notes), "the player's notes");
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename();
            // Nothing else may be left behind: a store.db-wal or a copy set aside as damaged would
            // fail here.
            EXPECT_THAT(name, testing::AnyOf("store.db", "store.db-shm", "store.db-journal", "lock",
                                             "theirs"))
                << sql;
            // What was there, such as another program's side file, is left as it was.
            if (kinds.contains(name)) {
                EXPECT_EQ(entry.symlink_status().type(), kinds[name]) << name;
            }
        }
        // `remove` only returns false for a name that is not there, so one list serves all the
        // cases. It removes a link and not what the link leads to.
        for (const char* name : {"store.db-shm", "store.db-wal", "store.db-journal", "theirs"})
            fs::remove(data / name);
    }
}

TEST_F(RealProgram, SaysThatAScoreListWhoseRowsHaveNoNumberCannotBeUsedAndLeavesItAsItIs) {
    fs::create_directory(data);
    const fs::path list = data / "scores.db";
    folder.write("data/scores.db", "");
    // Of the right columns, but every post would fail, as it gives no score an id.
    StoreLock(list).execute(
        "CREATE TABLE scores(id INTEGER PRIMARY KEY, player TEXT, points INTEGER, played_at "
        "INTEGER) WITHOUT ROWID");
    const std::string before = contentsOf(list);
    RunningGame game(data);
    game.click({320, 396}, "touch TAG_MENU_SCORE");
    game.await("Finish Loading");
    // Unlike a store that cannot serve, this does not stop the game: it has started and loaded the
    // page by the time it says so.
    EXPECT_THAT(game.output(), HasSubstr("cannot open " + list.string() +
                                         ": its table scores is not scores(id INTEGER PRIMARY "
                                         "KEY, player TEXT, points INTEGER, played_at INTEGER): "
                                         "it is made WITHOUT ROWID"));
    EXPECT_EQ(contentsOf(list), before);
}

TEST_F(RealProgram, PassesOverAFontThatCannotBeReadForTheBuiltOne) {
    // A path below an ordinary file, where no folder can be made, so that the start fails.
    const fs::path below = folder.write("file", "") + "/below";
    // A message in the game's window, and the window of a failed start.
    const auto messages = [&](const Lines& options) {
        // Also removes the copy that the run before has set aside, so that each run meets the same
        // damage and has the same message to show.
        fs::remove_all(data);
        fs::create_directory(data);
        folder.write("data/store.db", "this was a saved game once");
        std::pair<Pixels, Pixels> shown;
        {
            // This game has to be gone before the next program shows its window on the same
            // display.
            RunningGame game(data, {}, options);
            game.await("store.db.damaged");
            shown.first = still();
        }
        Lines command{PROGRAM, "--data-dir", below};
        command.insert(command.end(), options.begin(), options.end());
        Process failed(command);
        shown.second = still();
        // The middle of the 640 by 1136 screen. The window waits for this click, so its picture is
        // taken before.
        VirtualDisplay::click({320, 568});
        EXPECT_EQ(failed.exitCode(), 1);
        return shown;
    };
    // The pictures with the built font alone are the measure. The game has passed over an
    // unreadable font only if its messages are equal to them in each pixel.
    const std::pair<Pixels, Pixels> built = messages({});
    fs::create_directory(folder.path() / "fonts");
    const Lines fonts = unreadableFonts(contentsOf(BUILT_FONT));
    for (std::size_t font = 0; font < fonts.size(); ++font) {
        folder.write("fonts/Quicksand-Bold.ttf", fonts[font]);
        const auto [box, failure] = messages({"--assets", folder.path() / "fonts"});
        EXPECT_TRUE(box == built.first) << "font " << font;
        EXPECT_TRUE(failure == built.second) << "font " << font;
    }
}

TEST_F(RealProgram, GivesTheWindowAnIconOfAnySizeInTheMeasureThatTheWindowSystemTakes) {
    const fs::path icons = folder.path() / "icons";
    fs::create_directory(icons);
    // The longer side comes down to 256 at most and the shape is kept: 4096 by 512 is divided by
    // 16 and gives 256 by 32. A picture within the measure, such as 48 by 64, is not enlarged.
    const std::vector<std::pair<engine::PixelRect, engine::PixelRect>> cases{
        {{0, 0, 2048, 2048}, {0, 0, 256, 256}},
        {{0, 0, 384, 384}, {0, 0, 256, 256}},
        {{0, 0, 4096, 512}, {0, 0, 256, 32}},
        {{0, 0, 48, 64}, {0, 0, 48, 64}}};
    for (const auto& [picture, icon] : cases) {
        const platform::Surface surface(SDL_CreateRGBSurfaceWithFormat(
            0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ARGB8888));
        // Opaque orange in ARGB, so that no part of the picture is transparent.
        SDL_FillRect(surface.get(), nullptr, 0xFFFF8000);
        ASSERT_EQ(IMG_SavePNG(surface.get(), (icons / "icon.png").c_str()), 0);
        // A new game for each picture, as the file is replaced between the runs.
        RunningGame game(data, {}, {"--assets", icons});
        game.await("out singleton");
        EXPECT_EQ(display.iconBounds("morvel"), icon) << picture.width << "x" << picture.height;
        kill(game.id(), SIGTERM);
        EXPECT_EQ(game.exitCode(), 0) << game.output();
    }
}

TEST_F(RealProgram, RefusesBadInputWithOneLine) {
    // Only the program, with no assets folder beside it.
    fs::copy_file(PROGRAM, folder.path() / "alone");
    // Copies of the program whose built assets have no font, or none that can be read.
    const auto withoutFont = [&](const std::string& name) {
        const fs::path copy = folder.path() / name;
        fs::create_directories(copy / "assets");
        fs::copy_file(PROGRAM, copy / "morvel");
        for (const auto& asset : fs::directory_iterator(BUILT_FONT.parent_path())) {
            if (asset.path() == BUILT_FONT) continue;
            // Links stand for the other assets, so the font is all that the copy lacks.
            fs::create_symlink(asset.path(), copy / "assets" / asset.path().filename());
        }
        return copy;
    };
    const fs::path missing = withoutFont("missing");
    const fs::path unreadable = withoutFont("unreadable");
    const Lines fonts = unreadableFonts(contentsOf(BUILT_FONT));
    // The font that was cut in half goes among the copy's own assets, and the noise into the
    // folder given by --assets. Neither can then stand in for the other, and the message has to
    // name both.
    folder.write("unreadable/assets/Quicksand-Bold.ttf", fonts[2]);
    folder.write("Quicksand-Bold.ttf", fonts[0]);
    const std::string file = folder.write("file", "");
    constexpr const char* MALFORMED = "expected a well-formed http or https address";
    // Each command goes through env, so it may begin with settings or --unset before the program.
    // The second part is text that the one line of output must contain. The ports show the limit:
    // 65536 is refused for its port, while 65535 passes and the game fails only later, for want of
    // a display.
    const std::vector<std::pair<Lines, std::string>> cases{
        {{PROGRAM, "--fullscreen"}, "--fullscreen"},
        {{PROGRAM, "--window", "640x0"}, "--window"},
        {{PROGRAM, "--score-server", "file:///etc"}, "--score-server"},
        {{"BOARD_SERVER_ROOT=example.org", PROGRAM}, "BOARD_SERVER_ROOT"},
        {{PROGRAM, "--score-server", "http://127.0.0.1:99999"}, "port in it from 1 to 65535"},
        {{PROGRAM, "--score-server", "http://127.0.0.1:65536"}, "port in it from 1 to 65535"},
        // Taken, and so the game goes on to look for a display.
        {{"--unset=DISPLAY", "--unset=SDL_VIDEODRIVER", PROGRAM, "--data-dir", data,
          "--score-server", "http://127.0.0.1:65535"},
         "no display"},
        {{"STORE_PAGE_ROOT=http://localhost:0/store", PROGRAM}, "STORE_PAGE_ROOT"},
        // What curl cannot use, and a broken escape that it would pass on.
        {{PROGRAM, "--score-server", "http://[1.2.3.4]"}, MALFORMED},
        {{"BOARD_SERVER_ROOT=http://[:::::]", PROGRAM}, MALFORMED},
        {{PROGRAM, "--store-page", "http://127.0.0.1:8765/a\001b"}, MALFORMED},
        {{PROGRAM, "--score-server", "http://127.0.0.1:8765/a%zzb"}, MALFORMED},
        {{PROGRAM, "--assets", file + "/none"}, "--assets"},
        {{"--unset=DISPLAY", PROGRAM, "--data-dir", file + "/below"}, "data folder"},
        {{"--unset=DISPLAY", "--unset=SDL_VIDEODRIVER", PROGRAM, "--data-dir", data}, "no display"},
        {{folder.path() / "alone", "--data-dir", data}, "assets are missing"},
        {{missing / "morvel", "--data-dir", data},
         "the assets are missing: no Quicksand-Bold.ttf in " + (missing / "assets").string()},
        {{unreadable / "morvel", "--data-dir", data, "--assets", folder.path()},
         "cannot read the font " + (folder.path() / "Quicksand-Bold.ttf").string() + " or " +
             (unreadable / "assets/Quicksand-Bold.ttf").string()}};
    for (const auto& [command, problem] : cases) {
        Process program(command);
        // A program that took the bad input and went on to run would be killed after 15 seconds
        // and give -1.
        EXPECT_EQ(program.exitCode(PATIENCE_S), 1) << "still running after " << PATIENCE_S << " s";
        EXPECT_THAT(program.output(), HasSubstr(problem));
        // Exactly one line end, so neither a second message nor a warning from a library may come
        // with it.
        EXPECT_EQ(std::ranges::count(program.output(), '\n'), 1) << program.output();
    }
}

}  // namespace
}  // namespace tests
