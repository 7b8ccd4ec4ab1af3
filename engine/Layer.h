#pragma once

#include <functional>
#include <vector>

#include "engine/Node.h"

namespace engine {

/// The key code of the back key.
constexpr int KEY_BACK = 6;

struct Touch {
    long id = 0;  ///< The same for all the events of one finger.
    Vec2 location;
};
/// The touches that changed in one event; never empty.
using Touches = std::vector<Touch>;

/// A node as large as the window, placed by its lower-left corner. It can listen for keys, and for
/// the touches that no node has claimed.
class Layer : public Node {
public:
    using KeyHandler = std::function<void(int keyCode)>;

    /// Gives the layer the window's size.
    virtual bool init();

    void setKeyReleasedHandler(KeyHandler handler) { m_keyReleased = std::move(handler); }

protected:
    /// From now on the three handlers below are called.
    void listenForTouches() { m_listensForTouches = true; }

    virtual void onTouchesBegan(const Touches& /*touches*/) {}
    virtual void onTouchesMoved(const Touches& /*touches*/) {}
    virtual void onTouchesEnded(const Touches& /*touches*/) {}

private:
    friend class Input;

    KeyHandler m_keyReleased;
    bool m_listensForTouches = false;
};

/// A layer filled with one colour.
class ColorLayer : public Layer {
public:
    ColorLayer() = default;
    ColorLayer(Color color, Size size);

protected:
    void drawSelf(Canvas& canvas, const Transform& toScene) override;

private:
    FrameRef m_dot;
};

}  // namespace engine
