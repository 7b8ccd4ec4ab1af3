#include "engine/Node.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {
namespace {

/// A timer fires up to a frame late. So much is taken off its next wait, which keeps the beat;
/// any more is a stall, and is forgotten.
constexpr double MAX_TIMER_CARRY = 0.02;

}  // namespace

Node::~Node() {
    for (const auto& child : m_children) child->m_parent = nullptr;
}

void Node::adopt(std::shared_ptr<Node> child, int zOrder) {
    child->m_parent = this;
    child->m_zOrder = zOrder;
    if (m_running) child->enter();
    const auto place = std::ranges::upper_bound(m_children, zOrder, {}, &Node::m_zOrder);
    m_children.insert(place, std::move(child));
}

Node* Node::findChild(int tag) const {
    const auto found = std::ranges::find(m_children, tag, &Node::m_tag);
    return found == m_children.end() ? nullptr : found->get();
}

Node::List Node::subtree() {
    List nodes;
    collect(nodes);
    return nodes;
}

void Node::collect(List& nodes) {
    auto child = m_children.begin();
    for (; child != m_children.end() && (*child)->m_zOrder < 0; ++child) (*child)->collect(nodes);
    nodes.push_back(shared_from_this());
    for (; child != m_children.end(); ++child) (*child)->collect(nodes);
}

void Node::removeFromParent() {
    if (m_parent == nullptr) return;
    const std::shared_ptr<Node> self = shared_from_this();
    cleanUp();
    std::erase(std::exchange(m_parent, nullptr)->m_children, self);
}

void Node::removeChildByTag(int tag) {
    if (Node* child = findChild(tag)) child->removeFromParent();
}

void Node::removeAllChildren() {
    while (!m_children.empty()) m_children.back()->removeFromParent();
}

Transform Node::toParent() const {
    const Vec2 anchor{m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
    const Transform turn = Transform::rotation(m_rotation);
    return {turn.xAxis * m_scale, turn.yAxis * m_scale, m_position - turn(anchor) * m_scale};
}

Transform Node::toScene() const {
    return m_parent == nullptr ? toParent() : m_parent->toScene() * toParent();
}

void Node::draw(Canvas& canvas, const Transform& parentToScene) {
    if (!m_visible) return;
    const Transform transform = parentToScene * toParent();
    auto child = m_children.begin();
    for (; child != m_children.end() && (*child)->m_zOrder < 0; ++child) {
        (*child)->draw(canvas, transform);
    }
    drawSelf(canvas, transform);
    for (; child != m_children.end(); ++child) (*child)->draw(canvas, transform);
}

void Node::runAction(Action action) {
    action.m_stepBegan = sceneManager().now();
    m_actions.push_back(std::make_shared<Action>(std::move(action)));
}

void Node::stopAllActions() {
    for (const auto& action : m_actions) action->m_finished = true;
    m_actions.clear();
}

void Node::setTimer(TimerFunction function, float interval) {
    const auto timer = std::ranges::find(m_timers, function, &Timer::function);
    if (timer == m_timers.end()) {
        m_timers.push_back({function, interval, sceneManager().now()});
    } else {
        timer->interval = interval;
    }
}

void Node::stopTimer(TimerFunction function) {
    std::erase_if(m_timers, [function](const Timer& timer) { return timer.function == function; });
}

void Node::enter() {
    m_running = true;
    const double now = sceneManager().now();
    for (const auto& action : m_actions) action->m_stepBegan = now;
    for (Timer& timer : m_timers) timer.since = now;
    for (const auto& child : m_children) child->enter();
}

void Node::cleanUp() {
    m_running = false;
    stopAllActions();
    unscheduleAll();
    for (const auto& child : m_children) child->cleanUp();
}

void Node::advanceActions(double now) {
    // A callback may start and stop actions, so walk a copy.
    for (const auto& action : std::vector(m_actions)) action->advance(*this, now);
    std::erase_if(m_actions, [](const auto& action) { return action->m_finished; });
}

void Node::fireTimers(double now) {
    // A timer may start and stop timers, so walk a copy and look each one up again.
    for (const Timer& listed : std::vector(m_timers)) {
        const auto timer = std::ranges::find(m_timers, listed.function, &Timer::function);
        if (timer == m_timers.end()) continue;
        const double elapsed = now - timer->since;
        const double late = elapsed - timer->interval;
        if (late < -TIME_TOLERANCE) continue;
        timer->since = late <= MAX_TIMER_CARRY ? now - late : now;
        (this->*listed.function)(static_cast<float>(elapsed));
    }
}

}  // namespace engine
