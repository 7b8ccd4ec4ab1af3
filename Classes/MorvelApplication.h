#pragma once

#include "engine/Application.h"

namespace game {

constexpr engine::Size DESIGN_SIZE{640, 1136};
constexpr const char* VIEW_NAME = "morvel";

// The settings that the host gives the engine: the scheme and host of the score server and of the
// board server, without a trailing "/", and the address of an app's page in the app store.
constexpr const char* SCORE_SERVER_ROOT = "SCORE_SERVER_ROOT";
constexpr const char* BOARD_SERVER_ROOT = "BOARD_SERVER_ROOT";
constexpr const char* STORE_PAGE_ROOT = "STORE_PAGE_ROOT";

class MorvelApplication : public engine::Application {
public:
    engine::GlAttributes glAttributes() const override;
    bool onLaunch() override;
    void onBackground() override;
    void onForeground() override;
};

/// Creates the process's application object. The host calls this before anything else.
engine::Application& startUpHook();

}  // namespace game
