#pragma once

#include "engine/Layer.h"

namespace game {

/// An empty colour layer.
class BaseDigScene : public engine::ColorLayer {
public:
    bool init() override { return true; }
};

}  // namespace game
