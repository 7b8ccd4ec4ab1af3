/*
 * Runs the engine frame by frame and feeds it SDL's events. Each frame ticks the engine, handles
 * the queued events, delivers the last pending move and then draws, so input shows in the same
 * frame. Positions arrive in window pixels and are converted through the view before the engine
 * gets them. While the scenes are not animating, nothing is drawn and the loop mostly waits for
 * events.
 */
#include "platform/sdl/FrameLoop.h"

#include <chrono>
#include <thread>

#include "platform/Heap.h"

namespace platform {
namespace {

using engine::TouchEventType;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr long MOUSE_TOUCH = -1;
/// In design points.
constexpr float WHEEL_STEP = 80;
/// How often a program in the background looks for a signal to quit.
constexpr int BACKGROUND_WAIT_MS = 250;
/// Spare memory is given back when the screen has been still for this many seconds.
constexpr double REST_AFTER = 3;

bool isBackKey(const SDL_KeyboardEvent& event) {
    return event.keysym.sym == SDLK_ESCAPE || event.keysym.sym == SDLK_AC_BACK;
}

/// Just before it reports that the focus has gone, SDL reports the keys still held as released.
bool isLosingFocus() {
    // Peeking leaves the event in the queue, so handleWindow still gets it.
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1 &&
           next.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

}  // namespace

FrameLoop::FrameLoop(engine::Engine& engine, engine::Application& application, Window& window)
    : m_engine(engine), m_application(application), m_window(window) {}

void FrameLoop::run() {
    const engine::SceneManager& scenes = m_engine.scenes;
    Clock::time_point last = Clock::now();
    Clock::time_point due = last;
    while (!scenes.hasEnded()) {
        if (scenes.isAnimating()) {
            // Counted from the last due time, not from now, so that small delays do not add up.
            // With an interval of 20 ms, a frame due at 120 that wakes at 121 is followed by one
            // due at 140. If it is only reached at 145, more than an interval late, the count
            // starts again from there and the next is due at 165.
            due += std::chrono::duration_cast<Clock::duration>(Seconds(scenes.animationInterval()));
            std::this_thread::sleep_until(due);
        } else {
            // Given no place to put it, SDL leaves the event in the queue for frame to poll.
            SDL_WaitEventTimeout(nullptr, BACKGROUND_WAIT_MS);
        }
        const Clock::time_point now = Clock::now();
        frame(Seconds(now - std::exchange(last, now)).count());
        // Frames that were missed are not made up for.
        if (now - due > Seconds(scenes.animationInterval())) due = now;
    }
}

void FrameLoop::frame(double seconds) {
    m_engine.tick(seconds);
    for (SDL_Event event; SDL_PollEvent(&event) != 0;) handle(event);
    deliverMove();
    if (m_engine.scenes.isAnimating() && draw()) {
        // In the background draw is not called, so that time counts as still.
        m_stillFor = 0;
    } else if (m_stillFor < REST_AFTER && (m_stillFor += seconds) >= REST_AFTER) {
        // Reached once in each still spell: the count stops growing at REST_AFTER, and only a
        // drawn frame sets it back to zero.
        m_window.renderer().dropAsides();
        Heap::giveBack();
    }
}

bool FrameLoop::draw() { return m_window.renderer().present(m_engine.scenes.draw(), view()); }

const engine::GlView& FrameLoop::view() {
    engine::GlView& current = m_engine.scenes.glView().value();
    current.frameSize = m_window.size();
    return current;
}

void FrameLoop::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: m_engine.scenes.end(); break;
        case SDL_WINDOWEVENT: handleWindow(event.window); break;
        case SDL_RENDER_TARGETS_RESET: m_window.renderer().invalidate(); break;
        case SDL_KEYUP:
            // Without the second check, switching to another window with Escape held would count
            // as going back.
            if (isBackKey(event.key) && !isLosingFocus())
                m_engine.input.releaseKey(engine::KEY_BACK);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            touch(event.type == SDL_MOUSEBUTTONDOWN ? TouchEventType::Began : TouchEventType::Ended,
                  MOUSE_TOUCH, engine::pointAt(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            // A mouse acts as a finger, which makes no moves while it is lifted.
            if ((event.motion.state & SDL_BUTTON_LMASK) == 0) break;
            touch(TouchEventType::Moved, MOUSE_TOUCH,
                  engine::pointAt(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            SDL_Point mouse{};
            SDL_GetMouseState(&mouse.x, &mouse.y);
            // Half a wheel step, a preciseY of 0.5, scrolls by 40 design points at the place of
            // the mouse.
            m_engine.input.scroll(view().toPixels().inverse()(engine::pointAt(mouse.x, mouse.y)),
                                  event.wheel.preciseY * WHEEL_STEP);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(event.tfinger); break;
        default: break;
    }
}

void FrameLoop::handleWindow(const SDL_WindowEvent& event) {
    // Minimizing may be followed by hiding. The second event is ignored as long as onBackground
    // has stopped the animation.
    const bool inForeground = m_engine.scenes.isAnimating();
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            if (inForeground) m_application.onBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (!inForeground) m_application.onForeground();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        // The window's content must be drawn again even though the engine's picture may not have
        // changed.
        case SDL_WINDOWEVENT_SIZE_CHANGED: m_window.renderer().invalidate(); break;
        default: break;
    }
}

void FrameLoop::handleFinger(const SDL_TouchFingerEvent& event) {
    // A touchpad has fingers too, but they move the mouse.
    if (SDL_GetTouchDeviceType(event.touchId) != SDL_TOUCH_DEVICE_DIRECT) return;
    TouchEventType type = TouchEventType::Moved;
    if (event.type == SDL_FINGERDOWN) type = TouchEventType::Began;
    if (event.type == SDL_FINGERUP) type = TouchEventType::Ended;
    const auto [width, height] = m_window.size();
    // SDL gives a finger's place as a fraction of the window: 0.5 in a width of 800 is pixel 400.
    touch(type, event.fingerId, {event.x * width, event.y * height});
}

void FrameLoop::touch(TouchEventType type, long id, engine::Vec2 pixel) {
    const engine::Touch touch{id, view().toPixels().inverse()(pixel)};
    const bool moves = type == TouchEventType::Moved;
    // There is room for one pending move. It goes out before a touch begins or ends, so the engine
    // sees events in their true order, and before another finger's move takes its place. A newer
    // move of the same finger just overwrites it.
    if (!moves || (m_move && m_move->id != id)) deliverMove();
    if (moves) {
        m_move = touch;
    } else {
        m_engine.input.touch(type, {touch});
    }
}

void FrameLoop::deliverMove() {
    // The slot is emptied before the call, so a move is delivered once.
    if (const auto move = std::exchange(m_move, std::nullopt)) {
        m_engine.input.touch(TouchEventType::Moved, {*move});
    }
}

}  // namespace platform
