#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/play/Board.h"
#include "desktop/AdKitStandIn.h"
#include "desktop/VideoStandIn.h"
#include "tests/support/Fakes.h"

namespace engine {
void PrintTo(const Vec2& point, std::ostream* out);
}

namespace tests {

using engine::Vec2;
using game::cellCentre;

constexpr double FRAME = 1.0 / 60;

/// One thing on the screen: a picture by its name, or a label by its text.
struct Seen {
    std::string name;
    Vec2 centre;
    float scale;
    float rotation;  ///< Clockwise, from 0 to 360.
    int opacity;
};

/// The whole game without a window, on a clock that the test turns. Touches, keys and time go in;
/// the screen, the sounds, the log and the store come out. It starts on the title menu. An error
/// in the log that the test has not taken fails the test.
class Game {
public:
    /// `seed` decides the random tiles, stars and blocks. Without `java`, the desktop's stand-in
    /// plays the videos.
    explicit Game(std::uint32_t seed = 1, engine::JavaBridge* java = nullptr);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    // What goes in

    /// In frames of 1/60 s.
    void wait(double seconds);
    /// One frame that comes this late.
    void stall(double seconds) { m_engine.tick(seconds); }
    /// Until a change of screen is over.
    void settle();
    void touch(engine::TouchEventType type, Vec2 point, long finger = 0);
    /// A press and a release, with no time between them.
    void tap(Vec2 point);
    /// Taps the middle of the frontmost picture of this name, and lets a change of screen pass.
    void click(std::string_view name);
    void back() { m_engine.input.releaseKey(engine::KEY_BACK); }

    /// Cuts to a new game, whose countdown begins now.
    void openStage(int stage, const std::vector<int>& items = {});
    /// Starts both random sources afresh: the engine's, and the C library's that the random blocks
    /// draw from.
    void reseed(std::uint32_t seed);
    void open(std::shared_ptr<engine::Node> layer);
    /// Replaces a stage's board. One character is a cell: # wall, H head, * star, ^ v < > tiles,
    /// J jewel, A and B the jewel items 10 and 11; anything else is empty.
    void setBoard(int stage, const Lines& rows);

    // What comes out

    /// Back to front. During a transition, both scenes.
    std::vector<Seen> screen();
    /// All whose name begins with `prefix`.
    std::vector<Seen> all(std::string_view prefix);
    /// The frontmost of those; its absence fails the test.
    Seen one(std::string_view prefix);
    bool shows(std::string_view prefix) { return !all(prefix).empty(); }
    /// The names of all that is centred on the point, back to front.
    Lines at(Vec2 point);
    bool takesInput() const { return m_engine.input.isOpen(); }
    double now() const { return m_engine.scenes.now(); }
    int stored(const std::string& key) { return store.getInt(key, 0); }

    /// These three give what has come since they were last called.
    Lines takeSounds() { return std::exchange(audio.played, {}); }
    Lines takeLog();
    Lines takeErrors();

    MemoryStore store;
    TestAssets assets;
    RecordedAudio audio;
    HeldHttp http;
    HeldPages pages;
    Lines openedUrls;

private:
    std::mutex m_logMutex;
    Lines m_log;
    Lines m_errors;
    BlankText m_text;
    desktop::AdKitStandIn m_ads;
    desktop::VideoStandIn m_video;
    engine::Engine m_engine;
};

}  // namespace tests
