/*
 * Keeps the clock, gives each frame's time to the nodes and draws the scenes with the overlay on
 * top. A requested scene waits in m_requested until settle(), which advance() calls after the
 * callbacks, so that the scene they run in stays in place meanwhile.
 */
#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {
namespace {

void drawTree(Node* root, DrawList& list) {
    if (root == nullptr) return;
    Canvas canvas{std::move(list), {}};
    root->draw(canvas, {});
    list = std::move(canvas.quads);
    // Topmost quads go after the tree's own and so lie over them.
    std::ranges::move(canvas.topmost, std::back_inserter(list));
}

}  // namespace

std::shared_ptr<Scene> Scene::of(std::shared_ptr<Node> layer) {
    auto scene = std::make_shared<Scene>();
    if (layer) scene->addChild(std::move(layer));
    return scene;
}

// No change of scene enters the overlay, so it is set running here; its children then enter as
// they are added.
SceneManager::SceneManager() { m_overlay->m_running = true; }

void SceneManager::replaceScene(std::shared_ptr<Scene> scene, Transition transition) {
    m_requested = std::move(scene);
    m_requestedTransition = transition;
}

void SceneManager::settle() {
    if (!m_requested) return;
    // Keeps it to two scenes: an unfinished transition ends before the running scene becomes the
    // outgoing one.
    if (m_outgoing) dropOutgoing();
    m_outgoing = std::exchange(m_running, std::move(m_requested));
    m_transition = m_requestedTransition;
    m_transitionBegan = m_now;
    m_running->enter();
    if (m_outgoing && m_transition.kind == Transition::Kind::Cut) dropOutgoing();
}

void SceneManager::dropOutgoing() {
    std::exchange(m_outgoing, nullptr)->cleanUp();
    // The old scene may have switched input off and counted on a callback that now never comes.
    input().setEnabled(true);
}

void SceneManager::advance(double seconds) {
    m_now += seconds;

    // The list keeps every node alive, whatever the callbacks remove.
    Node::List nodes;
    if (m_outgoing) m_outgoing->collect(nodes);
    if (m_running) m_running->collect(nodes);
    m_overlay->collect(nodes);
    // A node removed by an earlier callback is still listed, but cleanUp() has emptied its actions
    // and timers.
    for (const auto& node : nodes) node->advanceActions(m_now);
    for (const auto& node : nodes) node->fireTimers(m_now);

    if (m_outgoing && m_now - m_transitionBegan + TIME_TOLERANCE >= m_transition.duration) {
        dropOutgoing();
    }
    settle();
}

Drawing SceneManager::draw() {
    Drawing drawing;
    drawTree(m_running.get(), drawing.quads);
    if (m_outgoing) {
        DrawList outgoing;
        drawTree(m_outgoing.get(), outgoing);
        const auto progress = static_cast<float>(m_now - m_transitionBegan) / m_transition.duration;
        // Both scenes move into cutScenes, leaving drawing.quads for the overlay alone.
        drawing.cutScenes = m_transition.compose(
            std::move(outgoing), std::exchange(drawing.quads, {}), windowSize(), progress);
    }
    drawTree(m_overlay.get(), drawing.quads);
    return drawing;
}

}  // namespace engine
