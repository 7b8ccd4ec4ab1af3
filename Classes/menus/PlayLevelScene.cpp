/*
 * Lists the stages and leads to them, some only after a video. For those, offerVideo stores the
 * waiting stage, starts a poll and slides in a popup. The player's result arrives through the
 * store: onAdEnd writes VIDEO_FINISHED, and adPubView finds it on its next tick and opens the item
 * choice or the stage. The polling flag has to match the schedule, because startPoll clears old
 * results only when no poll is running.
 */
#include "Classes/menus/PlayLevelScene.h"

#include <array>

#include "Classes/Navigation.h"
#include "Classes/foundation/Codes.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/menus/PlayItemScene.h"
#include "Classes/menus/UIPlayPopupWindow.h"
#include "Classes/play/StageSettings.h"
#include "engine/Engine.h"
#include "engine/MessageBox.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_STAGE = 300;  ///< Plus the stage.
// Directly follows the last stage tag, 326 for stage 26, so a 27th stage would need this one
// moved.
constexpr int TAG_LOCKED = 327;
constexpr int TAG_SHEET = 1011;

/// The winding path: the 26 stages, then the locked places.
constexpr std::array<Vec2, 40> PLACES{{
    {100, 176},  {220, 176},  {340, 176},  {460, 176},  {580, 196},   //
    {480, 276},  {360, 276},  {240, 276},  {120, 276},  {60, 376},    //
    {160, 396},  {280, 396},  {400, 396},  {520, 396},  {580, 496},   //
    {480, 536},  {360, 536},  {240, 536},  {120, 536},  {60, 636},    //
    {160, 656},  {280, 656},  {400, 656},  {520, 656},  {580, 756},   //
    {480, 796},  {360, 796},  {240, 796},  {120, 796},  {60, 896},    //
    {160, 936},  {280, 936},  {400, 936},  {520, 936},  {580, 1036},  //
    {480, 1076}, {370, 1076}, {260, 1076}, {160, 1076}, {60, 1076},
}};
constexpr Vec2 MARKER_ON_BUTTON{40, 40};

constexpr float POLL_INTERVAL = 0.1F;
constexpr Vec2 POPUP_START{0, 870};
constexpr float POPUP_SLIDE_TIME = 0.5F;

void showUnfinishedVideoMessage() {
    showMessageBox("If you watch the video till the end, the stage will open. @.@", MESSAGE_TITLE);
}

bool takesVideo(int stage) {
    const StageSettings* settings = StageSettings::of(stage);
    return settings != nullptr && settings->opensAfterVideo;
}

}  // namespace

void PlayLevelScene::initValue() {
    stagePositions.assign(PLACES.begin(), PLACES.end());
    // Drops a result left over from an earlier visit.
    store().setInt(keys::VIDEO_FINISHED, 0);
}

void PlayLevelScene::initView() {
    const auto callback = std::bind_front(&PlayLevelScene::touchButton, this);
    addBackgroundButton(*this, "12.jpg", TAG_TO_TITLE, callback);
    addSheetLayer(*this, "PlayLevelNode", MENU_SHEET_Z, TAG_SHEET);

    for (int stage = 1; stage <= LAST_STAGE; ++stage) {
        const bool flagged = store().getInt(keys::stageButtonFlag(stage), 0) == 1;
        CUButtonUtil::addPointButton(*this, format("b_lev%d_%s.png", stage, flagged ? "nc" : "c"),
                                     "level_select.png", stagePositions[stage - 1],
                                     buttonTag(TAG_STAGE, stage), callback);
    }

    int recent = store().getInt(keys::RECENT_STAGE, 1);
    // The lookup below is used without a null check, so the number must be that of a button built
    // above. A stored 0 or 40 falls back to stage 1.
    if (recent < 1 || recent > LAST_STAGE) recent = 1;
    childByTag(TAG_STAGE + recent)->addChild(frameSprite("recent.png", MARKER_ON_BUTTON));

    // Stage n sits at index n - 1, so index 26 is the first place without a stage.
    for (std::size_t place = LAST_STAGE; place < stagePositions.size(); ++place) {
        addMenuButton(*this, "b_locked", stagePositions[place], TAG_LOCKED, callback);
    }
}

void PlayLevelScene::touchButton(Button& sender, TouchEventType type) {
    // The popup lets touches that miss its buttons through to this screen, so they are stopped
    // here.
    if (popupOpen == 1) return;
    buttonDefaultEffect();
    if (type != TouchEventType::Ended || sender.tag() == TAG_LOCKED) return;

    // Means nothing for the background button, where 106 gives -194; the title test below comes
    // before any use of it.
    const int stage = sender.tag() - TAG_STAGE;
    if (sender.tag() == TAG_TO_TITLE) {
        goToTitle(*this);
    } else if (takesVideo(stage)) {
        offerVideo(stage);
    } else {
        goToStage(*this, stage);
    }
}

void PlayLevelScene::offerVideo(int stage) {
    startPoll();
    store().setInt(keys::WAITING_STAGE, stage);

    const auto window = UIPlayPopupWindow::create(*this);
    // Without a popup popupOpen is not set, so the stage buttons go on working.
    if (!window) return;
    popup = window;
    popupOpen = 1;
    window->setPosition(POPUP_START);
    window->showPopup(this);
    window->runAction(moveTo(POPUP_SLIDE_TIME, {0, 0}));
}

void PlayLevelScene::startPoll() {
    // A result that came while nobody was waiting for one belongs to no stage.
    if (!std::exchange(polling, true)) store().setInt(keys::VIDEO_FINISHED, 0);
    schedule(&PlayLevelScene::adPubView, POLL_INTERVAL);
}

void PlayLevelScene::goPlay() {
    // The result of an earlier video can have stopped the poll while the popup was up.
    startPoll();
    const std::optional<bool> playing =
        services().java.callStaticBoolean(VIDEO_CLASS, VIDEO_METHOD);
    // True only if the call answered false. An empty optional, which is no answer at all, is not
    // equal to false and shows no message.
    if (playing == false) showMessageBox("Please try again later!!", MESSAGE_TITLE);
}

void PlayLevelScene::onAdEnd(bool watchedToTheEnd) {
    // A broken-off video writes 0, so the poll keeps running and a further try can still succeed.
    store().setInt(keys::VIDEO_FINISHED, watchedToTheEnd ? 1 : 0);
    if (!watchedToTheEnd) showUnfinishedVideoMessage();
}

void PlayLevelScene::adPubView(float /*elapsed*/) {
    if (store().getInt(keys::VIDEO_FINISHED, 0) != 1) return;
    popupOpen = 0;
    // Cleared before acting on it, so that one video opens one stage.
    store().setInt(keys::VIDEO_FINISHED, 0);
    unschedule(&PlayLevelScene::adPubView);
    // Goes with the unschedule: left true, it would keep the next startPoll from clearing an old
    // result.
    polling = false;

    const int stage = store().getInt(keys::WAITING_STAGE, 0);
    // The finished flag alone is not enough: a length of 30 with 29 watched brings the message, 30
    // with 30 goes on. Two missing values both read as 0 and count as equal.
    if (store().getInt(keys::VIDEO_LENGTH, 0) != store().getInt(keys::VIDEO_WATCHED, 0)) {
        showUnfinishedVideoMessage();
    } else if (takesVideo(stage)) {
        // No null check is needed, as takesVideo is true only for a stage that has settings.
        if (StageSettings::of(stage)->playerPicksItems) {
            open<PlayItemScene>(FADE, stage);
        } else {
            goToStage(*this, stage);
        }
    }
}

}  // namespace game
