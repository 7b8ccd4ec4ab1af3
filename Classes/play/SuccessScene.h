#pragma once

#include <vector>

#include "Classes/MenuScene.h"
#include "engine/Button.h"

namespace game {

/// The stage-clear screen. Its clear bonus is shown, but not paid: the wallet got the game's points
/// as they were earned, and gets no more.
class SuccessScene final : public MenuScene {
public:
    SuccessScene(int stage, int points);

private:
    void initValue() override;
    void initView() override;
    void bonusEnd(Node& animation);
    void touchButton(engine::Button& sender, engine::TouchEventType type);
    int bonus() const { return mBonusList.at(mStageCnt - 1); }

    int mTotal;
    int mStageCnt;
    engine::Label* mTotalLabel = nullptr;
    std::vector<int> mBonusList;
};

}  // namespace game
