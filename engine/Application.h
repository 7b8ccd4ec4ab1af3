#pragma once

#include "engine/GlView.h"

namespace engine {

/// What the platform calls at the four moments of an app's life. Making one registers it as the
/// process's application.
class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    /// Null until one has been made.
    static Application* instance();

    /// Asked before the rendering surface is made.
    virtual GlAttributes glAttributes() const = 0;
    /// Called once, when that surface exists.
    virtual bool onLaunch() = 0;
    virtual void onBackground() = 0;
    virtual void onForeground() = 0;
};

}  // namespace engine
