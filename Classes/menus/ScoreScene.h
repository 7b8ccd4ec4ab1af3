#pragma once

#include "Classes/menus/WebPageScene.h"

namespace game {

/// A page of the score server.
class ScoreScene final : public WebPageScene {
public:
    explicit ScoreScene(std::string address) : WebPageScene(std::move(address)) { init(); }
};

}  // namespace game
