// Measures the game on a virtual display, without a GPU. Start-up, processor time and memory are
// those of the real program; frames are timed in this process, which runs the same code on a clock
// that it turns itself.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Classes/foundation/Views.h"
#include "Classes/menus/MainScene.h"
#include "Classes/play/PlayScene.h"
#include "desktop/Program.h"
#include "desktop/server/LocalServer.h"
#include "platform/net/ProcessStart.h"
#include "tests/program/RunningGame.h"

namespace tests {
namespace {

using engine::Vec2;
using Samples = std::vector<double>;

// The step of game time, in seconds, that each timed frame hands to the loop; play() divides by it
// to turn seconds into a count of frames.
constexpr double FRAME = 1.0 / 60;

// Both the monotonic clock and the processor clock of another process are read through here, so
// their readings can be subtracted in the same way.
double secondsOn(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The wall time that the work takes. An exception from the work passes through, and then there is
// no reading.
double millisecondsOf(const std::function<void()>& work) {
    const double start = secondsOn(CLOCK_MONOTONIC);
    work();
    return 1000 * (secondsOn(CLOCK_MONOTONIC) - start);
}

// The samples come by value, so sorting leaves the caller's list in its order. The index is
// rounded down: for 15 samples and 50 percent it is 14 * 50 / 100 = 7, the middle one. With no
// samples, at() throws.
double percentile(Samples samples, std::size_t percent) {
    std::ranges::sort(samples);
    return samples.at((samples.size() - 1) * percent / 100);
}

/// A figure of /proc/PID/status.
double mebibytes(pid_t process, const std::string& field) {
    const std::string status = contentsOf("/proc/" + std::to_string(process) + "/status");
    // One more than the length of the field skips its colon; stod then skips the blanks and stops
    // at the unit. The kernel gives the figure in units of 1024 bytes, so 40960 becomes 40 MiB.
    return std::stod(status.substr(status.find(field) + field.size() + 1)) / 1024;
}

// Reads the processor clock of the other process before and after the work and divides by the wall
// time that the work really took. A tenth of a second of processor time in 10 seconds gives 1. The
// clock adds up all threads of the process, so several busy ones can pass 100.
double percentOfACore(pid_t process, const std::function<void()>& meanwhile) {
    clockid_t clock{};
    clock_getcpuclockid(process, &clock);
    const double before = secondsOn(clock);
    const double wall = millisecondsOf(meanwhile) / 1000;
    return 100 * (secondsOn(clock) - before) / wall;
}

/// Thrown once the reader of the figures has gone, as `head` goes when it has read its lines.
struct ReaderGone {};

// A reach of 0 means that the figure has no bound. A value equal to its bound still meets it, and
// one above it only marks the printed line: the benchmark goes on and its exit code stays the
// same.
void report(const char* figure, double value, const char* unit, double reach = 0) {
    std::printf("%-46s %7.2f %-4s", figure, value, unit);
    if (reach > 0) std::printf("at most %-4g%s", reach, value <= reach ? "" : " FALLS SHORT");
    std::printf("\n");
    // Flushing after each figure makes a failed write show here, while errno still tells its
    // cause, and not at exit, where nobody would look at it.
    if (std::fflush(stdout) == 0) return;
    if (errno == EPIPE) throw ReaderGone();
    throw std::system_error(errno, std::generic_category(), "cannot write the figures");
}

/// A connection to the port that has asked for the page and read the reply, and then stays open.
int idleVisitor(int port) {
    // The caller owns the descriptor that is returned and has to close it. The close-on-exec flag
    // keeps it from programs that this process starts.
    const int visitor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(visitor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    send(visitor, request.data(), request.size(), MSG_NOSIGNAL);
    std::array<char, 512> reply{};
    // One read is enough: it returns with the first bytes of the reply, at most 512, which is the
    // moment that the timing wants. What is left of the reply stays unread.
    recv(visitor, reply.data(), reply.size(), 0);
    return visitor;
}

void measureLocalServer() {
    constexpr int IDLE = 300;
    const TempFolder data;
    // The optional lets the server be stopped at a chosen moment: reset() runs its destructor
    // inside the timed work below.
    std::optional<desktop::LocalServer> server(std::in_place, data.path(), data.path());
    const std::string root = server->root();
    // The port is what follows the last colon of the root, so a root that ends in ":8080" gives
    // 8080.
    const int port = std::stoi(root.substr(root.rfind(':') + 1));
    std::vector<int> idle;
    for (int visitor = 0; visitor < IDLE; ++visitor) idle.push_back(idleVisitor(port));
    report("the home page beside 300 kept-alive visitors",
           millisecondsOf([port] { close(idleVisitor(port)); }), "ms", 50);
    report("the local server's stop beside them", millisecondsOf([&server] { server.reset(); }),
           "ms", 100);
    // The visitors hang up only now, because the stop has to be timed while the server still holds
    // their 300 connections.
    for (const int visitor : idle) close(visitor);
}

void measureStart(const VirtualDisplay& display) {
    const TempFolder data;
    // Waits for the last program's picture to go first, or the new program would seem to have
    // started at once. The pointer lives outside the timed work, so ending the program is not
    // counted.
    const auto startOf = [&display](const auto& start) {
        eventually([&] { return !display.showsPicture(); });
        std::shared_ptr<Process> program;
        return millisecondsOf([&] {
            program = start();
            eventually([&] { return display.showsPicture(); });
        });
    };
    Samples bare;
    Samples game;
    // The two programs take turns, so that a slow spell of the machine weighs on both medians and
    // not on one alone.
    for (int run = 0; run < 15; ++run) {
        bare.push_back(startOf(
            [] { return std::make_shared<Process>(Lines{MORVEL_BUILD_DIR "/bare_program"}); }));
        game.push_back(startOf([&] { return std::make_shared<RunningGame>(data.path()); }));
    }
    report("start of a bare SDL program (median)", percentile(bare, 50), "ms");
    report("start to the title's first picture (median)", percentile(game, 50), "ms");
    // The ratio depends less on the machine than the times do: medians of 300 and 200 ms give 1.5,
    // within the bound of 2.
    report("  in times the bare program", percentile(game, 50) / percentile(bare, 50), "", 2);
}

void measureRealProgram() {
    const TempFolder data;
    RunningGame game(data.path());
    // Keeps the first two seconds out of the reading that follows, so that work left over from the
    // start does not count as the cost of a title at rest.
    pause(2);
    report("CPU on the title, music playing", percentOfACore(game.id(), [] { pause(10); }), "%", 1);
    report("memory on the title", mebibytes(game.id(), "VmRSS"), "MiB", 40);

    game.openLobby();
    game.click({320, 546}, "level select");
    game.click({460, 176}, "PlayMain::scene 4,0");
    pause(4.2);
    // Taps columns 5 to 9 of row 9, a second apart. The pauses are part of the measured time,
    // which makes the window at least five seconds long.
    const auto layTiles = [] {
        for (int column = 0; column < 5; ++column) {
            VirtualDisplay::click(game::cellCentre(5 + column, 9));
            pause(1);
        }
    };
    report("CPU in play, a tap every second", percentOfACore(game.id(), layTiles), "%", 3);
    game.click({320, 168}, "out singleton");

    game.winStage1();
    pause(3);
    game.click({320, 230}, "PlayMain::scene 2,0");
    game.await("m_ParrentLayer");
    game.click({320, 168}, "out singleton");
    game.playFreeMode();
    game.escapeToTitle();
    game.click({320, 156}, "Finish Loading");
    game.escapeToTitle();
    game.openShop();
    game.click({161, 768}, "touch item1");
    game.escapeToTitle();
    pause(5);
    // VmHWM is the highest resident size in the whole life of the process, so the tour has to
    // happen in this one process, and the play before it counts too. VmRSS below is the size at
    // the moment of reading.
    report("memory, highest on a tour of all screens", mebibytes(game.id(), "VmHWM"), "MiB", 80);
    report("memory on the title again, after that tour", mebibytes(game.id(), "VmRSS"), "MiB");
}

/// The game in this process, with free mode's board full of pieces.
class FrameTimer {
public:
    FrameTimer() : m_program(optionsIn(m_folder)) {}

    // The walk through menus, play and shop comes first and fills the lists of transition frames
    // and the longest frame; the still frames are judged on the full board alone.
    void measureFrames() {
        engine::store().setInt("now_money", 100'000);
        for (const Vec2 button : {Vec2{320, 616}, {320, 546}, {100, 176}}) tapAndPlay(button, 2);
        play(3);
        tapAndPlay(game::cellCentre(4, 6), 24);
        tapAndPlay({320, 230}, 3);
        // Each round starts from a new title scene, so that no button depends on where the one
        // before it led.
        for (const Vec2 button : {Vec2{320, 276}, {320, 156}, {320, 396}}) {
            show(game::MainScene::scene(), game::SHRINK_GROW);
            play(1.1);
            tapAndPlay(button, 2);
            tapAndPlay({161, 768}, 1);
            tapAndPlay({50, 1070}, 1);
        }

        startFullBoard();
        play(4.1);
        // Drops the still frames of the menus, which would thin out the costly ones of the board.
        // The transition frames and the longest frame are kept, as their figures cover the whole
        // walk.
        m_still.clear();
        // The snake walks up a lane of stars while an item runs and tiles are refused.
        tapAndPlay({568, 944}, 0.1);
        // Each tap is one frame and then 60 more. With no change of screen, that and the tap
        // before it leave 1227 samples, and the 99th percentile is the one at index 1213, with 13
        // slower ones above it.
        for (int tap = 0; tap < 20; ++tap) tapAndPlay(game::cellCentre(9, 9), 1);
        report("a frame with 270 pieces (99th percentile)", percentile(m_still, 99), "ms", 4);
        report("a frame of a transition (99th percentile)", percentile(m_transition, 99), "ms", 12);
        report("the longest frame, building screens included", m_longest, "ms", 50);
    }

    /// A layer of many sprites of three z orders over the whole screen: built, shown, changed
    /// (half of them go, a quarter move and as many come) and freed with its screen.
    void measureManySprites() {
        constexpr int SPRITES = 10'000;
        constexpr int ACROSS = 100;
        // Spreads the sprites over a screen of 640 by 1136 in 100 rows of 100. Sprite 250 is in
        // row 2 and column 50, at (320, 22.6).
        const auto place = [](int sprite) {
            const int row = sprite / ACROSS;
            return Vec2{6.4F * static_cast<float>(sprite % ACROSS),
                        11.3F * static_cast<float>(row)};
        };
        const auto makeSprite = [&place](int sprite) {
            return game::frameSprite(sprite % 2 == 0 ? "star.png" : "field1.png", place(sprite));
        };

        auto scene = std::make_shared<engine::Scene>();
        std::vector<std::shared_ptr<engine::Sprite>> sprites;
        const double built = millisecondsOf([&] {
            engine::SpriteBatch& layer = game::addSheetLayer(*scene, "PlayNode", 0, 1);
            for (int sprite = 0; sprite < SPRITES; ++sprite) {
                sprites.push_back(makeSprite(sprite));
                // The z order goes 0, 1, 2 and round again, so the layer gets its children out of
                // order and has to sort them.
                layer.addChild(sprites.back(), sprite % 3);
            }
        });
        // The exchange empties the local pointer, so that this function does not keep the scene
        // alive once another replaces it.
        show(std::exchange(scene, nullptr), {});
        const double drawn = millisecondsOf([this] { m_program.loop().frame(FRAME); });
        const double changed = millisecondsOf([&] {
            // The layer has to be looked up before the loop below, which takes the first sprite
            // off it.
            engine::Node& layer = *sprites.front()->parent();
            for (int sprite = 0; sprite < SPRITES; sprite += 2) sprites[sprite]->removeFromParent();
            // Starts at 1 in steps of 4, so it meets only odd sprites, which the loop above has
            // left in place.
            for (int sprite = 1; sprite < SPRITES; sprite += 4) {
                sprites[sprite]->setPosition(place(sprite) + Vec2{3, 3});
            }
            for (int sprite = 0; sprite < SPRITES / 2; ++sprite) {
                // The z orders here are -1, 0 and 1, so a third of the new sprites go beneath all
                // that stayed.
                layer.addChild(makeSprite(sprite), sprite % 3 - 1);
            }
            // The frame belongs to the timed work, so that whatever the changes put off until
            // drawing is counted as well.
            m_program.loop().frame(FRAME);
        });
        // These pointers share ownership of the sprites. Kept, they would hold them past the end
        // of their screen, and the time of freeing would leave them out.
        sprites.clear();
        const double freed = millisecondsOf([this] {
            show(std::make_shared<engine::Scene>(), {});
            m_program.loop().frame(FRAME);
        });
        report("10,000 sprites: built", built, "ms", 100);
        report("  drawn for the first time", drawn, "ms", 200);
        report("  half gone, a quarter moved, 5,000 new", changed, "ms", 200);
        report("  freed with their screen", freed, "ms", 100);
    }

    /// A stage file of far more rows than a board holds, into play and out again.
    void measureHugeStageFile() {
        constexpr int ROWS = 10'000;
        std::string rows;
        for (int row = 1; row <= ROWS; ++row) {
            rows += engine::format("<key>%d</key><string>%d,1,3,0,1,3,0,1,3,0,1,3,0,1,1</string>",
                                   row, row == game::BOARD_ROWS ? 2 : 3);
        }
        const std::string file =
            m_folder.write("stageList1.plist", "<plist><dict>" + rows + "</dict></plist>");
        // Starts the longest frame afresh, which is why measureFrames() has to report its own
        // before this runs.
        m_longest = 0;
        // The scene is built inside the timed frame, so the work that its construction does on the
        // file counts.
        frame([] {
            show(engine::Scene::of(std::make_shared<game::PlayScene>(1, Lines{})), game::FADE);
        });
        play(game::FADE.duration + 1);
        show(game::MainScene::scene(), game::FADE);
        play(game::FADE.duration + 1);
        report("a stage file of 10,000 rows: the longest frame", m_longest, "ms", 50);
        std::filesystem::remove(file);
    }

    // The first 20 games are a warm-up: what is loaded once and kept is already there at the first
    // reading, and only what 200 more games add is reported.
    void measureGrowth() {
        const auto games = [this](int count) {
            for (int game = 0; game < count; ++game) {
                startFullBoard();
                // Steps of a whole second let 40 frames stand for 40 seconds of play. They go
                // straight to the loop, past frame(), so they enter none of the samples.
                for (int second = 0; second < 40; ++second) m_program.loop().frame(1);
            }
            // Let the last score's page come, so that both readings are of a title menu at rest.
            play(3);
            show(game::MainScene::scene(), game::SHRINK_GROW);
            play(4.5);
            return mebibytes(getpid(), "VmRSS");
        };
        const double before = games(20);
        report("growth of memory over 200 games", games(200) - before, "MiB");
    }

private:
    // Writes a stage whose rows differ in their key and first number only, the last row having 2
    // there and the others 3. It runs while m_program is being initialised, so it is static and
    // uses nothing but the folder.
    static desktop::Options optionsIn(TempFolder& folder) {
        std::string rows;
        for (int row = 1; row <= game::BOARD_ROWS; ++row) {
            rows += engine::format("<key>%d</key><string>%d,1,4,3,1,5,3,1,6,3,1,7,3,1,1</string>",
                                   row, row == game::BOARD_ROWS ? 2 : 3);
        }
        folder.write("stageList0.plist", "<plist><dict>" + rows + "</dict></plist>");
        desktop::Options options;
        options.dataDir = options.assetDir = folder.path();
        options.window = {640, 1136};
        return options;
    }

    void startFullBoard() {
        frame([] {
            show(engine::Scene::of(std::make_shared<game::PlayScene>(0, Lines{"9"})), game::FADE);
        });
    }

    // Only asks for the change of scene. To count the building of the new scene in a sample, call
    // this inside frame().
    static void show(std::shared_ptr<engine::Scene> scene, engine::Transition transition) {
        engine::sceneManager().replaceScene(std::move(scene), transition);
    }

    // The touch begins and ends before the same step of the loop, so the game meets a whole tap in
    // one frame.
    void tapAndPlay(Vec2 point, double seconds) {
        frame([point] {
            engine::input().touch(engine::TouchEventType::Began, {{0, point}});
            engine::input().touch(engine::TouchEventType::Ended, {{0, point}});
        });
        play(seconds);
    }

    /// The pause between frames lets pages load and the display keep up.
    void play(double seconds) {
        // Rounded, since the division may come out just below a whole number: 0.1 seconds are 6
        // frames.
        for (long frames = std::lround(seconds / FRAME); frames > 0; --frames) {
            frame([] {});
            // Lies outside the timed part. An eighth of a frame is about 2 ms, so a second of game
            // time costs at least 0.125 seconds of waiting.
            pause(FRAME / 8);
        }
    }

    // Times the input together with the step that follows. Whether the scene is changing is asked
    // after the step, so the state that a frame leaves behind decides which list it joins.
    void frame(const std::function<void()>& input) {
        const double taken = millisecondsOf([&] {
            input();
            m_program.loop().frame(FRAME);
        });
        (engine::sceneManager().isChangingScene() ? m_transition : m_still).push_back(taken);
        m_longest = std::max(m_longest, taken);
    }

    // Has to stand before m_program, whose options are made from it, and so is also removed after
    // the program has ended.
    TempFolder m_folder;
    desktop::Program m_program;
    Samples m_still;
    Samples m_transition;
    double m_longest = 0;
};

}  // namespace
}  // namespace tests

int main() {
    // A write to a pipe whose reader has gone fails instead of ending the benchmark at once, so
    // that what it has started ends and its folders go first.
    platform::beginProcess();
    try {
        // Set before anything starts, as both the started programs and the game in this process
        // take their SDL drivers from the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        const tests::VirtualDisplay display;
        tests::measureStart(display);
        tests::measureRealProgram();
        tests::measureLocalServer();
        // Made after the other processes have been measured, so that the game in this process
        // takes no share of the processor or display from them.
        tests::FrameTimer timer;
        timer.measureFrames();
        // Comes before the 10,000 sprites, since memory that the process keeps from them could
        // hide the growth.
        timer.measureGrowth();
        timer.measureManySprites();
        timer.measureHugeStageFile();
    } catch (const tests::ReaderGone&) {
        // Then it ends as a program that writes to such a pipe ends by default.
        std::signal(SIGPIPE, SIG_DFL);
        // The try block has been left by now, so its display, timer and folders are already gone;
        // the signal itself would run no destructors.
        raise(SIGPIPE);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
