#pragma once

#include <optional>

#include "engine/Engine.h"
#include "platform/sdl/Window.h"

namespace platform {

/// Drives an engine in a window: the real clock, the real input, and the picture.
class FrameLoop {
public:
    FrameLoop(engine::Engine& engine, engine::Application& application, Window& window);

    /// Runs frames at the scene manager's pace until that has ended or the window is closed.
    void run();
    /// One frame, `seconds` after the last.
    void frame(double seconds);
    /// False if nothing has changed.
    bool draw();

private:
    void handle(const SDL_Event& event);
    void handleWindow(const SDL_WindowEvent& event);
    void handleFinger(const SDL_TouchFingerEvent& event);
    void touch(engine::TouchEventType type, long id, engine::Vec2 pixel);
    void deliverMove();
    /// The view, fitted to the window as that is now.
    const engine::GlView& view();

    engine::Engine& m_engine;
    engine::Application& m_application;
    Window& m_window;
    /// A mouse reports far more often than the game draws; only its last move of a frame counts.
    std::optional<engine::Touch> m_move;
    double m_stillFor = 0;
};

}  // namespace platform
