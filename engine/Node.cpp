/*
 * Keeps a tree of nodes and walks it to draw, to search, to list and to start or stop time. Adding
 * appends a slot and removing empties one, so the ordered walks, which go through forEachChild()
 * or children(), first restore the order if need be. Joining a running parent sends enter()
 * through the whole subtree, and removal sends cleanUp(). The scene manager calls advanceActions()
 * and fireTimers() on the nodes of a collected list.
 */
#include "engine/Node.h"

#include <algorithm>
#include <span>

#include "engine/Engine.h"

namespace engine {
namespace {

/// A timer fires up to a frame late. So much is taken off its next wait, which keeps the beat;
/// any more is a stall, and is forgotten.
constexpr double MAX_TIMER_CARRY = 0.02;

}  // namespace

// A child that someone else still holds outlives this node and must not keep a pointer to it.
Node::~Node() {
    for (const auto& child : m_children) {
        if (child) child->m_parent = nullptr;
    }
}

void Node::adopt(std::shared_ptr<Node> child, int zOrder) {
    child->m_parent = this;
    child->m_key = {zOrder, m_childrenAdded++};
    if (m_running) child->enter();
    // The order holds if nothing was out of place before and the new key is the largest. After z
    // orders 0 and 5, adding 0 leaves m_arranged at 2 of 3 slots. An emptied slot still counts, as
    // its key remains.
    if (m_arranged == m_children.size() &&
        (m_childKeys.empty() || m_childKeys.back() < child->m_key)) {
        ++m_arranged;
    }
    m_childKeys.push_back(child->m_key);
    m_children.push_back(std::move(child));
}

// The arranged slots are sorted by key and the others by the order of adding, so either half
// finds the child by halving.
void Node::release(const Node& child) {
    const std::span keys(m_childKeys);
    const auto arranged = keys.first(m_arranged);
    auto slot = std::lower_bound(arranged.begin(), arranged.end(), child.m_key);
    if (slot == arranged.end() || *slot != child.m_key) {
        slot = std::ranges::lower_bound(keys.subspan(m_arranged), child.m_key.added, {},
                                        &ChildKey::added);
    }
    std::shared_ptr<Node>& held = m_children.at(slot - keys.begin());
    if (held.get() != &child) return;
    held = nullptr;
    // With 4 slots the second removal gives 4 > 4 and waits; the third gives 6 > 4 and compacts.
    if (++m_emptySlots * 2 > m_children.size()) arrangeChildren();
}

void Node::arrangeChildren() const {
    if (m_arranged == m_children.size() && m_emptySlots == 0) return;
    std::vector<std::pair<ChildKey, std::shared_ptr<Node>>> kept;
    kept.reserve(m_children.size() - m_emptySlots);
    std::size_t arranged = 0;
    for (std::size_t slot = 0; slot < m_children.size(); ++slot) {
        if (!m_children[slot]) continue;
        kept.emplace_back(m_childKeys[slot], std::move(m_children[slot]));
        if (slot < m_arranged) ++arranged;
    }
    const auto byKey = [](const auto& one, const auto& other) { return one.first < other.first; };
    const auto rest = kept.begin() + static_cast<std::ptrdiff_t>(arranged);
    std::sort(rest, kept.end(), byKey);
    std::inplace_merge(kept.begin(), rest, kept.end(), byKey);

    m_children.clear();
    m_childKeys.clear();
    for (auto& [key, child] : kept) {
        m_childKeys.push_back(key);
        m_children.push_back(std::move(child));
    }
    m_arranged = m_children.size();
    m_emptySlots = 0;
}

// Unlike forEachChild(), leaves no null in the list. The reference is to the live list, so a loop
// over it must not add or remove children.
const Node::List& Node::children() const {
    arrangeChildren();
    return m_children;
}

// Skips empty slots, so gaps alone cause no rearranging. `visit` must not add or remove children
// of this node, because the loop runs over m_children itself.
template <class Visit>
void Node::forEachChild(Visit visit) const {
    if (m_arranged < m_children.size()) arrangeChildren();
    for (const auto& child : m_children) {
        if (child) visit(*child);
    }
}

Node* Node::findChild(int tag) const {
    Node* found = nullptr;
    forEachChild([&found, tag](Node& child) {
        if (found == nullptr && child.m_tag == tag) found = &child;
    });
    return found;
}

Node::List Node::subtree() {
    List nodes;
    collect(nodes);
    return nodes;
}

// With children of z order -1, 0 and 2 the list gets the first child's subtree, this node, then
// the others.
void Node::collect(List& nodes) {
    bool self = false;
    forEachChild([&](Node& child) {
        if (!self && child.m_key.zOrder >= 0) {
            nodes.push_back(shared_from_this());
            self = true;
        }
        child.collect(nodes);
    });
    if (!self) nodes.push_back(shared_from_this());
}

void Node::removeFromParent() {
    if (m_parent == nullptr) return;
    // The parent may hold the last pointer, and release() drops it while this method still runs.
    const std::shared_ptr<Node> self = shared_from_this();
    cleanUp();
    std::exchange(m_parent, nullptr)->release(*this);
}

void Node::removeChildByTag(int tag) {
    if (Node* child = findChild(tag)) child->removeFromParent();
}

void Node::removeAllChildren() {
    List children = std::exchange(m_children, {});
    m_childKeys.clear();
    m_arranged = m_emptySlots = 0;
    // The last first, as if each were removed by itself.
    while (!children.empty()) {
        if (const std::shared_ptr<Node> child = std::move(children.back())) {
            child->cleanUp();
            child->m_parent = nullptr;
        }
        children.pop_back();
    }
}

Transform Node::toParent() const {
    const Vec2 anchor{m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
    const Transform turn = Transform::rotation(m_rotation);
    // The anchor must land on m_position. Unrotated, with size 100 by 50, anchor (0.5, 0.5), scale
    // 2 and position (200, 100), the origin goes to (200 - 100, 100 - 50) = (100, 50).
    return {turn.xAxis * m_scale, turn.yAxis * m_scale, m_position - turn(anchor) * m_scale};
}

Transform Node::toScene() const {
    return m_parent == nullptr ? toParent() : m_parent->toScene() * toParent();
}

void Node::draw(Canvas& canvas, const Transform& parentToScene) {
    if (!m_visible) return;
    const Transform transform = parentToScene * toParent();
    bool self = false;
    forEachChild([&](Node& child) {
        if (!self && child.m_key.zOrder >= 0) {
            drawSelf(canvas, transform);
            self = true;
        }
        child.draw(canvas, transform);
    });
    if (!self) drawSelf(canvas, transform);
}

void Node::runAction(Action action) {
    action.m_stepBegan = sceneManager().now();
    m_actions.push_back(std::make_shared<Action>(std::move(action)));
}

void Node::stopAllActions() {
    // advanceActions() may be walking a copy that still holds these, so each carries the mark
    // itself.
    for (const auto& action : m_actions) action->m_finished = true;
    m_actions.clear();
}

void Node::setTimer(TimerFunction function, float interval) {
    const auto timer = std::ranges::find(m_timers, function, &Timer::function);
    if (timer == m_timers.end()) {
        m_timers.push_back({function, interval, sceneManager().now()});
    } else {
        // `since` stays: 0.4 s into a wait of 1 s, a change to 0.5 s leaves 0.1 s to go.
        timer->interval = interval;
    }
}

void Node::stopTimer(TimerFunction function) {
    std::erase_if(m_timers, [function](const Timer& timer) { return timer.function == function; });
}

void Node::enter() {
    m_running = true;
    // Time before entering does not count: a 1 s timer set at 3 s and entered at 10 s is due at 11
    // s.
    const double now = sceneManager().now();
    for (const auto& action : m_actions) action->m_stepBegan = now;
    for (Timer& timer : m_timers) timer.since = now;
    forEachChild([](Node& child) { child.enter(); });
}

void Node::cleanUp() {
    m_running = false;
    stopAllActions();
    unscheduleAll();
    forEachChild([](Node& child) { child.cleanUp(); });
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
        // With an interval of 0.1, firing at 0.11 sets `since` 0.01 back, so the next wait is
        // 0.09; firing at 0.15 starts afresh from now. This comes before the call, which may
        // change m_timers and leave `timer` dangling.
        timer->since = late <= MAX_TIMER_CARRY ? now - late : now;
        (this->*listed.function)(static_cast<float>(elapsed));
    }
}

}  // namespace engine
