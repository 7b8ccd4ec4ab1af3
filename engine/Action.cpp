/*
 * Runs a node's timed steps one after another. advance starts a step by asking it for a tween,
 * feeds that tween progress up to 1, and moves on. The functions below build single steps, which
 * read the node's state only when they start, so they can be chained before it is known.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"

namespace engine {

// Takes over only the steps: a forever() on `next` is lost, so call it on the whole chain.
Action Action::then(Action next) && {
    std::ranges::move(next.m_steps, std::back_inserter(m_steps));
    return std::move(*this);
}

Action Action::then(Callback callback) && {
    m_steps.push_back({0, [callback = std::move(callback)](Node& node) -> Tween {
                           return [&node, callback](float) { callback(node); };
                       }});
    return std::move(*this);
}

Action Action::forever() && {
    m_repeats = true;
    return std::move(*this);
}

void Action::advance(Node& node, double now) {
    while (!m_finished) {
        const Step& step = m_steps[m_step];
        if (!m_tween) m_tween = step.start(node);

        const double elapsed = now - m_stepBegan + TIME_TOLERANCE;
        if (elapsed < step.duration) {
            m_tween(static_cast<float>(elapsed / step.duration));
            return;
        }
        m_tween(1);
        m_tween = nullptr;
        // Adds the duration instead of taking `now`, so lateness carries over: with steps of 0.5
        // seconds, a call at 0.6 ends the first and puts the second at about a fifth.
        m_stepBegan += step.duration;
        m_step = (m_step + 1) % m_steps.size();
        if (m_step == 0 && !m_repeats) m_finished = true;
    }
}

Action moveTo(float duration, Vec2 target) {
    return {
        duration, [target](Node& node) -> Action::Tween {
            return [&node, target, from = node.position(), move = node.beginMove()](float t) {
                if (!node.isLatestMove(move)) return;
                node.setPosition({std::lerp(from.x, target.x, t), std::lerp(from.y, target.y, t)});
            };
        }};
}

namespace {

Action::Tween turning(Node& node, float target) {
    return [&node, target, from = node.rotation()](float t) {
        node.setRotation(std::fmod(std::lerp(from, target, t), 360.F));
    };
}

}  // namespace

Action rotateTo(float duration, float degrees) {
    return {duration, [degrees](Node& node) { return turning(node, degrees); }};
}

Action rotateBy(float duration, float degrees) {
    return {duration, [degrees](Node& node) { return turning(node, node.rotation() + degrees); }};
}

Action animate(std::vector<FrameRef> frames, float frameTime) {
    const auto count = static_cast<float>(frames.size());
    return {
        count * frameTime, [frames = std::move(frames), count](Node& node) -> Action::Tween {
            // Needs a Sprite and at least one frame. Progress 1 would point past the end, so with
            // four frames index 4 is held at 3.
            return [&sprite = dynamic_cast<Sprite&>(node), &frames, count](float t) {
                sprite.setFrame(frames[static_cast<std::size_t>(std::min(t * count, count - 1))]);
            };
        }};
}

}  // namespace engine
