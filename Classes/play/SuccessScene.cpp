/*
 * Shows a cleared stage in two phases. The first records the clear, shows the points earned and
 * plays the bonus animation; when that finishes, bonusEnd adds the bonus to the shown total and
 * brings in the buttons. The bonus list must be filled before the view is built, because the
 * animation already picks its last picture by the bonus.
 */
#include "Classes/play/SuccessScene.h"

#include "Classes/Navigation.h"
#include "Classes/foundation/CUButtonUtil.h"
#include "Classes/foundation/Codes.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/foundation/Views.h"
#include "Classes/play/StageSettings.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_SUCCESS_NEXT = 233;
constexpr int TAG_SUCCESS_TITLE = 234;

constexpr Vec2 BONUS_POSITION{320, 900};
constexpr float TOTAL_FONT_SIZE = 60;
constexpr Size TOTAL_BOX{290, 68};
constexpr Vec2 TOTAL_POSITION{240, 376};
constexpr Vec2 NEXT_BUTTON{320, 230};
constexpr Vec2 TITLE_BUTTON{321, 159};

constexpr std::size_t BONUS_PICTURE_FRAMES = 3;
constexpr float BONUS_FRAME_TIME = 0.2F;
constexpr float CELEBRATION_FRAME_TIME = 0.07F;

}  // namespace

SuccessScene::SuccessScene(int stage, int points) : mTotal(points), mStageCnt(stage) {
    logLine("ScoreScene::scene %d", stage);
    // Called here and not left to a base constructor, where the overrides of this class would not
    // yet be reached.
    init();
}

void SuccessScene::initValue() {
    mBonusList.clear();
    for (int stage = 1; stage <= LAST_STAGE; ++stage) {
        // Stage 1 lands at index 0, hence the minus one in bonus(): stage 3 reads index 2, which
        // is 500. Stage 0 has no entry and must not come to this screen.
        mBonusList.push_back(StageSettings::of(stage)->clearBonus);
    }
}

void SuccessScene::initView() {
    // Stored at once, so the clear counts even if the player leaves during the animation.
    store().setInt(keys::stageCleared(mStageCnt), 1);
    addChild(fileSprite("levelclear.png", windowCentre()));

    Frames frames = frameFamily("clearbonus_", 7);
    // The picture of the bonus is appended three times, so that at 0.2 seconds a frame it stands
    // for 0.6 seconds.
    frames.insert(frames.end(), BONUS_PICTURE_FRAMES,
                  frameCache().frame(numbered("clearbonus_", bonus())));
    addChild(playingSprite(std::move(frames), BONUS_FRAME_TIME, BONUS_POSITION,
                           std::bind_front(&SuccessScene::bonusEnd, this)),
             8);
    mTotalLabel = &addChild(numberLabel(mTotal, TOTAL_FONT_SIZE, TOTAL_BOX, TOTAL_POSITION));
}

void SuccessScene::bonusEnd(Node& animation) {
    animation.removeFromParent();
    addChild(pictureShow("levelclear_", 26, CELEBRATION_FRAME_TIME));
    mTotal += bonus();
    mTotalLabel->setText(std::to_string(mTotal));
    logLine("mStageCnt = %d", mStageCnt);

    const auto callback = std::bind_front(&SuccessScene::touchButton, this);
    // The last stage has nothing to go on to, so it offers only the title.
    if (mStageCnt != LAST_STAGE) {
        CUButtonUtil::addCreButton(*this, "b_nextlevel.png", "b_nextlevel_s.png", NEXT_BUTTON.x,
                                   NEXT_BUTTON.y, TAG_SUCCESS_NEXT, callback);
    }
    CUButtonUtil::addCreButton(*this, "b_tomainclear.png", "b_tomainclear_s.png", TITLE_BUTTON.x,
                               TITLE_BUTTON.y, TAG_SUCCESS_TITLE, callback);
}

void SuccessScene::touchButton(Button& sender, TouchEventType type) {
    buttonDefaultEffect();
    if (type != TouchEventType::Ended) return;

    if (sender.tag() == TAG_SUCCESS_TITLE) {
        logLine("level select");
        goToTitle(*this);
        return;
    }
    logLine("newgame");
    const StageSettings* next = StageSettings::of(mStageCnt + 1);
    // A stage that takes a video is not entered directly: stage 9 leads on to 10, but 10 leads to
    // the stage choice, as 11 needs one.
    if (next != nullptr && !next->opensAfterVideo) {
        goToStage(*this, mStageCnt + 1);
    } else {
        goToStageSelect(*this);
    }
}

}  // namespace game
