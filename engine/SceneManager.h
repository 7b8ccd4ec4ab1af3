#pragma once

#include <memory>
#include <optional>

#include "engine/Drawing.h"
#include "engine/GlView.h"
#include "engine/Node.h"
#include "engine/Transition.h"

namespace engine {

/// The root of one screen's nodes.
class Scene : public Node {
public:
    /// A scene whose only child is `layer`.
    static std::shared_ptr<Scene> of(std::shared_ptr<Node> layer);
};

/// Runs one scene at a time, or two during a transition, and keeps the clock that they run on.
class SceneManager {
public:
    SceneManager();

    /// The view, once there is one.
    std::optional<GlView>& glView() { return m_glView; }

    /// The seconds between two frames that the frame loop should aim for.
    float animationInterval() const { return m_animationInterval; }
    void setAnimationInterval(float seconds) { m_animationInterval = seconds; }
    /// While the animation is stopped no time passes.
    bool isAnimating() const { return m_animating; }
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }

    /// Asks the frame loop to finish.
    void end() { m_ended = true; }
    /// Takes that request back.
    void carryOn() { m_ended = false; }
    bool hasEnded() const { return m_ended; }

    /// Runs `scene` in place of the running one, if any, once the current callback has returned.
    /// The latest request holds, and cuts short a transition under way.
    void replaceScene(std::shared_ptr<Scene> scene, Transition transition = {});
    /// During a transition, the one that is coming in.
    Scene* runningScene() const { return m_running.get(); }
    bool isChangingScene() const { return m_requested || m_outgoing; }

    /// Lies over every scene. While it has children, the frontmost gets all input.
    Node& overlay() { return *m_overlay; }

    /// Seconds of animation so far.
    double now() const { return m_now; }
    void advance(double seconds);
    /// Carries out the change of scene that a callback has asked for.
    void settle();

    Drawing draw();

private:
    void dropOutgoing();

    std::optional<GlView> m_glView;
    float m_animationInterval = 0;
    bool m_animating = true;
    bool m_ended = false;
    double m_now = 0;

    std::shared_ptr<Node> m_overlay = std::make_shared<Node>();
    std::shared_ptr<Scene> m_running;
    std::shared_ptr<Scene> m_outgoing;
    std::shared_ptr<Scene> m_requested;
    Transition m_transition;
    Transition m_requestedTransition;
    double m_transitionBegan = 0;
};

}  // namespace engine
