/*
 * Runs the whole engine without a window: touches, ticks and scene changes go in, and the quads it
 * draws come out as Seen values. The queries of what is shown build on screen(), which draws
 * afresh at each call, so an answer holds only until the next tick or touch. The constructor sets
 * a log sink that sorts lines into errors and the rest under one mutex, and the destructor removes
 * it before checking that no error is left untaken.
 */
#include "tests/support/Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Classes/MorvelApplication.h"
#include "Classes/play/PlayScene.h"

void engine::PrintTo(const Vec2& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}

namespace tests {
namespace {

using engine::TouchEventType;

Seen seenOf(const engine::Quad& quad) {
    const Vec2 axis = quad.transform.xAxis;
    // An x axis of (0, -1) gives atan2(1, 0), so 90 degrees; one of (0, 1) gives -90, which the
    // return statement turns into 270.
    const float degrees = std::atan2(-axis.y, axis.x) * 180 / std::numbers::pi_v<float>;
    const Vec2 centre = quad.bounds().centre();
    // Rounds to hundredths, so that tests can compare with ==: a centre at 319.998 becomes 320,
    // which at() then matches exactly.
    const auto tidy = [](float value) { return std::round(value * 100) / 100; };
    return {quad.frame->name, Vec2{tidy(centre.x), tidy(centre.y)},
            tidy(std::hypot(axis.x, axis.y)), std::fmod(tidy(degrees) + 360, 360.F), quad.opacity};
}

std::string cellCode(char cell) {
    // The code 9 means nothing.
    constexpr std::string_view SIGNS = ".#H*^v<>J.AB";
    // A sign's place is its code, so '#' is 1 and 'A' is 10. The second '.' only holds place 9;
    // find() stops at the first, which gives 0.
    const std::size_t code = SIGNS.find(cell);
    return std::to_string(code == std::string_view::npos ? 0 : code);
}

}  // namespace

Game::Game(std::uint32_t seed, engine::JavaBridge* java)
    : assets({MORVEL_ASSET_DIR}),
      m_engine({store,
                assets,
                m_text,
                audio,
                http,
                pages,
                m_ads,
                java != nullptr ? *java : m_video,
                [this](const std::string& url) { openedUrls.push_back(url); },
                {{game::SCORE_SERVER_ROOT, "http://scores.test"},
                 {game::BOARD_SERVER_ROOT, "http://board.test"},
                 {game::STORE_PAGE_ROOT, "http://store.test/details"}}},
               seed) {
    // This generator belongs to the process, so without a new seed a game would carry on from
    // wherever an earlier one left it.
    srand48(seed);
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
        const std::scoped_lock lock(m_logMutex);
        (level == engine::LogLevel::Error ? m_errors : m_log).push_back(line);
    });
    // One application serves every Game in the process, so the hook runs only when there is none
    // yet.
    if (engine::Application::instance() == nullptr) game::startUpHook();
    m_engine.launch(*engine::Application::instance());
}

Game::~Game() {
    engine::setLogSink(nullptr);
    EXPECT_EQ(takeErrors(), Lines{});
}

void Game::wait(double seconds) {
    // Rounds to the nearest whole frame: 0.5 s is 30 ticks, 0.01 s is one and 0.005 s is none.
    for (long frames = std::lround(seconds / FRAME); frames > 0; --frames) m_engine.tick(FRAME);
}

void Game::settle() {
    while (m_engine.scenes.isChangingScene()) wait(FRAME);
}

void Game::touch(TouchEventType type, Vec2 point, long finger) {
    m_engine.input.touch(type, {{finger, point}});
}

void Game::tap(Vec2 point) {
    touch(TouchEventType::Began, point);
    touch(TouchEventType::Ended, point);
}

void Game::click(std::string_view name) {
    tap(one(name).centre);
    settle();
}

void Game::openStage(int stage, const std::vector<int>& items) {
    Lines numbers;
    for (const int item : items) numbers.push_back(std::to_string(item));
    open(std::make_shared<game::PlayScene>(stage, numbers));
}

void Game::reseed(std::uint32_t seed) {
    m_engine.random.seed(seed);
    srand48(seed);
}

void Game::open(std::shared_ptr<engine::Node> layer) {
    m_engine.scenes.replaceScene(engine::Scene::of(std::move(layer)));
    m_engine.scenes.settle();
}

void Game::setBoard(int stage, const Lines& rows) {
    engine::Dictionary file;
    for (const std::string& row : rows) {
        std::string codes;
        for (const char cell : row) codes += cellCode(cell) + ",";
        // Rows are keyed "1", "2" and so on in the order given, and a row "#." is stored as
        // "1,0,".
        file.emplace(std::to_string(file.size() + 1), engine::Value{codes});
    }
    assets.replaced[engine::format("stageList%d.plist", stage)] = file;
}

std::vector<Seen> Game::screen() {
    const engine::Drawing drawing = m_engine.scenes.draw();
    std::vector<Seen> seen;
    // Cut scenes go first because they lie behind; one() relies on the last entry being the
    // frontmost.
    for (const engine::CutScene& scene : drawing.cutScenes) {
        std::ranges::transform(scene.quads, std::back_inserter(seen), seenOf);
    }
    std::ranges::transform(drawing.quads, std::back_inserter(seen), seenOf);
    return seen;
}

std::vector<Seen> Game::all(std::string_view prefix) {
    std::vector<Seen> seen = screen();
    std::erase_if(seen, [prefix](const Seen& thing) { return !thing.name.starts_with(prefix); });
    return seen;
}

Seen Game::one(std::string_view prefix) {
    const std::vector<Seen> seen = all(prefix);
    if (!seen.empty()) return seen.back();
    ADD_FAILURE() << "the screen does not show " << prefix;
    // ADD_FAILURE does not end the test, so the caller still needs a value to go on with.
    return {"", {-1, -1}, 0, 0, 0};
}

Lines Game::at(Vec2 point) {
    Lines names;
    for (const Seen& thing : screen()) {
        if (thing.centre == point) names.push_back(thing.name);
    }
    return names;
}

Lines Game::takeLog() {
    const std::scoped_lock lock(m_logMutex);
    return std::exchange(m_log, {});
}

Lines Game::takeErrors() {
    const std::scoped_lock lock(m_logMutex);
    return std::exchange(m_errors, {});
}

}  // namespace tests
