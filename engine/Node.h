#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Drawing.h"
#include "engine/Geometry.h"

namespace engine {

constexpr int NO_TAG = -1;

enum class TouchEventType { Began, Moved, Ended, Cancelled };

/// An element of a scene's tree. A node is always held by a shared pointer; its parent holds one.
/// Its position is that of its anchor, measured from its parent's lower-left corner.
class Node : public std::enable_shared_from_this<Node> {
public:
    using List = std::vector<std::shared_ptr<Node>>;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // The tree

    /// Children are drawn over their parent (under it, with a negative z order), by z order and
    /// then in the order of adding.
    template <class T>
    T& addChild(std::shared_ptr<T> child, int zOrder = 0) {
        T& added = *child;
        adopt(std::move(child), zOrder);
        return added;
    }
    Node* parent() const { return m_parent; }
    /// In drawing order.
    const List& children() const;
    /// The first child with this tag, if it is a T.
    template <class T = Node>
    T* childByTag(int tag) const {
        return dynamic_cast<T*>(findChild(tag));
    }
    /// This node and all below it, back to front. Holding the list keeps them alive.
    List subtree();

    /// Removal cleans up: the actions and timers of the whole subtree stop, without callbacks.
    void removeFromParent();
    void removeChildByTag(int tag);
    void removeAllChildren();

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Place and look

    Vec2 position() const { return m_position; }
    void setPosition(Vec2 position) { m_position = position; }
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size) { m_contentSize = size; }
    /// In fractions of the content size.
    void setAnchor(Vec2 anchor) { m_anchor = anchor; }
    void setScale(float scale) { m_scale = scale; }
    float rotation() const { return m_rotation; }
    /// Clockwise.
    void setRotation(float degrees) { m_rotation = degrees; }
    void setVisible(bool visible) { m_visible = visible; }
    /// False if this node or one above it is hidden.
    bool isShown() const { return m_visible && (m_parent == nullptr || m_parent->isShown()); }

    /// In the parent's coordinates.
    Rect boundingBox() const { return toParent().bounds({{}, m_contentSize}); }
    /// A design point in this node's own coordinates.
    Vec2 toLocal(Vec2 point) const { return toScene().inverse()(point); }
    bool covers(Vec2 point) const { return Rect{{}, m_contentSize}.contains(toLocal(point)); }

    /// Draws the subtree.
    virtual void draw(Canvas& canvas, const Transform& parentToScene);

    // Time. It passes for a node only while that is in a running scene.

    void runAction(Action action);
    void stopAllActions();

    /// Calls `function` every `interval` seconds with the time since the last call. There is one
    /// timer for each function: scheduling it again changes the interval and keeps the time run
    /// up. A timer that is overdue fires once and does not catch up.
    template <class T>
    void schedule(void (T::*function)(float), float interval) {
        setTimer(static_cast<TimerFunction>(function), interval);
    }
    template <class T>
    void unschedule(void (T::*function)(float)) {
        stopTimer(static_cast<TimerFunction>(function));
    }
    /// Leaves actions running.
    void unscheduleAll() { m_timers.clear(); }

    /// Of several moves under way, only the latest sets the position.
    unsigned beginMove() { return ++m_latestMove; }
    bool isLatestMove(unsigned move) const { return move == m_latestMove; }

    // Input, in design points. A touch belongs to the frontmost node that claims it as it begins.

    virtual bool claimsTouch(Vec2 /*point*/) const { return false; }
    virtual void onTouch(TouchEventType /*type*/, Vec2 /*point*/) {}
    /// The node's touch ended while input was off.
    virtual void onTouchLost() {}
    /// The wheel turned over a point that the node claims; a positive distance is upwards.
    virtual void onScroll(float /*distance*/) {}

protected:
    static constexpr Vec2 CENTRE_ANCHOR{0.5F, 0.5F};

    /// Draws this node alone.
    virtual void drawSelf(Canvas& /*canvas*/, const Transform& /*toScene*/) {}

private:
    friend class SceneManager;

    /// A child's place among its siblings: by z order, then by the order of adding.
    struct ChildKey {
        int zOrder = 0;
        std::uint64_t added = 0;

        auto operator<=>(const ChildKey&) const = default;
    };

    using TimerFunction = void (Node::*)(float);
    struct Timer {
        TimerFunction function;
        float interval;
        double since;
    };

    void adopt(std::shared_ptr<Node> child, int zOrder);
    void release(const Node& child);
    /// Puts the children in drawing order and closes the gaps that removed ones left.
    void arrangeChildren() const;
    /// Calls `visit` for each child, in drawing order.
    template <class Visit>
    void forEachChild(Visit visit) const;
    Node* findChild(int tag) const;
    void collect(List& nodes);
    Transform toParent() const;
    Transform toScene() const;

    void setTimer(TimerFunction function, float interval);
    void stopTimer(TimerFunction function);
    void enter();
    void cleanUp();
    void advanceActions(double now);
    void fireTimers(double now);

    // Adding and removing children cost little however many there are, so the children are
    // arranged lazily. The first m_arranged of them are in drawing order, the rest in the order of
    // adding; a removed child leaves an empty slot behind, which keeps its key. Either is put right
    // when the children are next visited in order, or when half of the slots are empty.
    Node* m_parent = nullptr;
    ChildKey m_key;
    mutable List m_children;
    mutable std::vector<ChildKey> m_childKeys;  ///< Of each slot in m_children.
    mutable std::size_t m_arranged = 0;
    mutable std::size_t m_emptySlots = 0;
    std::uint64_t m_childrenAdded = 0;
    int m_tag = NO_TAG;

    Vec2 m_position;
    Size m_contentSize;
    Vec2 m_anchor;
    float m_scale = 1;
    float m_rotation = 0;
    bool m_visible = true;

    bool m_running = false;
    std::vector<std::shared_ptr<Action>> m_actions;
    std::vector<Timer> m_timers;
    unsigned m_latestMove = 0;
};

}  // namespace engine
