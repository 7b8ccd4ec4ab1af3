/*
 * Puts a popup into the node tree and takes it out again, noting the latest of these states in
 * m_Result for the callbacks.
 */
#include "Classes/foundation/UI_PopupWindowBase.h"

#include <limits>

#include "engine/Engine.h"

using namespace engine;

namespace game {

bool UI_PopupWindowBase::init() {
    if (!Layer::init()) return false;
    onInit();
    return true;
}

void UI_PopupWindowBase::showPopup(Node* parent) {
    m_ParrentLayer = parent;
    m_Result = POPUP_RESULT_SHOWN;
    if (parent != nullptr) logLine("m_ParrentLayer");
    Node* holder = parent != nullptr ? parent : sceneManager().runningScene();
    // The highest z-order draws it above its siblings; shared_from_this needs a popup owned by a
    // shared_ptr, as initialised() makes it.
    holder->addChild(shared_from_this(), std::numeric_limits<int>::max());
    input().setEnabled(true);
}

void UI_PopupWindowBase::closePopup() {
    m_Result = POPUP_RESULT_CLOSED;
    input().setEnabled(true);
    removeAllChildren();
    removeFromParent();
}

void UI_PopupWindowBase::onCallBackFunc() {
    if (m_CallBackFunc) m_CallBackFunc(*this);
    if (m_CallBackFunc2) m_CallBackFunc2(*this, m_Result);
}

}  // namespace game
