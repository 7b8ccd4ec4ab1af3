/*
 * Routes input to the frontmost overlay child if there is one, else to the running scene. A touch
 * is first offered to a node that claims its point, which then owns that finger until it lifts;
 * unclaimed touches go together to the listening layers. Owners are held weakly, so a remembered
 * touch does not keep a removed node alive.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {
namespace {

std::shared_ptr<Node> claimant(const Node::List& nodes, Vec2 point) {
    const auto found = std::ranges::find_if(
        nodes, [point](const auto& node) { return node->claimsTouch(point) && node->isShown(); });
    return found == nodes.end() ? nullptr : *found;
}

}  // namespace

Node* Input::receiver() const {
    const Node::List& overlays = m_scenes.overlay().children();
    // The last overlay child shuts out the scene and the other overlay children, and gets input
    // even when the game's switch is off.
    if (!overlays.empty()) return overlays.back().get();
    return m_enabled && !m_scenes.isChangingScene() ? m_scenes.runningScene() : nullptr;
}

// Whoever calls a handler holds this list meanwhile, so the handler may remove any node.
Node::List Input::receivingNodes() const {
    Node* root = receiver();
    Node::List nodes = root != nullptr ? root->subtree() : Node::List{};
    std::ranges::reverse(nodes);
    return nodes;
}

void Input::touch(TouchEventType type, const Touches& touches) {
    Touches unowned;
    for (const Touch& touch : touches) {
        // The receiving nodes are looked up afresh for each touch, because the handler of an
        // earlier one may have changed the tree.
        if (!deliverToOwner(type, touch)) unowned.push_back(touch);
    }
    if (!unowned.empty()) deliverToLayers(type, unowned);
    m_scenes.settle();
}

bool Input::deliverToOwner(TouchEventType type, const Touch& touch) {
    const Node::List nodes = receivingNodes();
    if (type == TouchEventType::Began) {
        // An id that begins again drops its former owner, even if no node claims the new touch.
        m_owners.erase(touch.id);
        if (const auto node = claimant(nodes, touch.location)) m_owners[touch.id] = node;
    }

    const auto entry = m_owners.find(touch.id);
    if (entry == m_owners.end()) return false;
    const std::shared_ptr<Node> owner = entry->second.lock();
    const bool lifted = type == TouchEventType::Ended || type == TouchEventType::Cancelled;
    if (lifted) m_owners.erase(entry);

    // The owner may have been removed, or an overlay may now cover its scene. It then gets no
    // events, but if it still exists it is told when the finger lifts, so that a button can drop
    // its pressed look.
    if (std::ranges::find(nodes, owner) != nodes.end()) {
        owner->onTouch(type, touch.location);
    } else if (owner && lifted) {
        owner->onTouchLost();
    }
    // Even with its owner gone the touch counts as owned, so layers do not receive the tail of a
    // touch whose start they never saw.
    return true;
}

void Input::deliverToLayers(TouchEventType type, const Touches& touches) const {
    for (const auto& node : receivingNodes()) {
        auto* layer = dynamic_cast<Layer*>(node.get());
        if (layer == nullptr || !layer->m_listensForTouches) continue;
        switch (type) {
            case TouchEventType::Began: layer->onTouchesBegan(touches); break;
            case TouchEventType::Moved: layer->onTouchesMoved(touches); break;
            case TouchEventType::Ended: layer->onTouchesEnded(touches); break;
            case TouchEventType::Cancelled: break;
        }
    }
}

void Input::scroll(Vec2 point, float distance) {
    if (const auto node = claimant(receivingNodes(), point)) node->onScroll(distance);
}

void Input::releaseKey(int keyCode) {
    for (const auto& node : receivingNodes()) {
        const auto* layer = dynamic_cast<Layer*>(node.get());
        if (layer != nullptr && layer->m_keyReleased) layer->m_keyReleased(keyCode);
    }
    m_scenes.settle();
}

}  // namespace engine
