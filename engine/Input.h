#pragma once

#include <map>
#include <memory>

#include "engine/Layer.h"
#include "engine/SceneManager.h"

namespace engine {

/// Hands touches and keys to the nodes that want them.
class Input {
public:
    explicit Input(SceneManager& scenes) : m_scenes(scenes) {}

    /// The game's switch for all input to its scenes. A change of scene holds input back by itself,
    /// and leaves this switch on. What arrives meanwhile is dropped, not kept for later.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// Whether an event would be delivered now.
    bool isOpen() const { return receiver() != nullptr; }

    // What the platform reports, in design points.
    void touch(TouchEventType type, const Touches& touches);
    void scroll(Vec2 point, float distance);
    void releaseKey(int keyCode);

private:
    /// The root of the nodes that take input now, or null.
    Node* receiver() const;
    /// Those nodes, front to back.
    Node::List receivingNodes() const;
    /// False if the touch belongs to no node.
    bool deliverToOwner(TouchEventType type, const Touch& touch);
    void deliverToLayers(TouchEventType type, const Touches& touches) const;

    SceneManager& m_scenes;
    bool m_enabled = true;
    std::map<long, std::weak_ptr<Node>> m_owners;
};

}  // namespace engine
