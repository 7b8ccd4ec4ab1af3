#pragma once

#include "Classes/foundation/BaseScene.h"

namespace game {

/// A screen that is built in two steps, and whose back key leads to the title menu. The constructor
/// of each final class calls init.
class MenuScene : public BaseScene {
protected:
    bool init() final;

private:
    virtual void initValue() {}
    virtual void initView() = 0;
};

}  // namespace game
