#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Picture.h"

namespace engine {

class Node;

/// Moments this close count as one, so that rounding never costs a frame.
constexpr double TIME_TOLERANCE = 1e-4;

/// A sequence of timed changes to a node, run with Node::runAction.
class Action {
public:
    /// Applies a step at a progress from 0 to 1.
    using Tween = std::function<void(float progress)>;
    /// Called as a step begins, when it can see the state that it starts from.
    using Start = std::function<Tween(Node&)>;
    using Callback = std::function<void(Node&)>;

    Action(float duration, Start start) : m_steps{{duration, std::move(start)}} {}

    Action then(Action next) &&;
    /// The callback receives the node that runs the action, and may remove it.
    Action then(Callback callback) &&;
    Action forever() &&;

private:
    friend class Node;

    struct Step {
        float duration;
        Start start;
    };

    /// Brings `node` to where the action has it at the time `now`.
    void advance(Node& node, double now);

    std::vector<Step> m_steps;
    bool m_repeats = false;

    bool m_finished = false;
    std::size_t m_step = 0;
    double m_stepBegan = 0;
    Tween m_tween;
};

/// In a straight line at a steady speed. Takes the node over from any move begun earlier.
Action moveTo(float duration, Vec2 target);
Action rotateTo(float duration, float degrees);
Action rotateBy(float duration, float degrees);
/// Shows the frames in turn on a sprite.
Action animate(std::vector<FrameRef> frames, float frameTime);

}  // namespace engine
