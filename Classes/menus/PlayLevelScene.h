#pragma once

#include <memory>
#include <vector>

#include "Classes/MenuScene.h"
#include "engine/Button.h"

namespace game {

class UIPlayPopupWindow;

/// The Java method that starts a video, and answers whether it could.
constexpr const char* VIDEO_CLASS = "org/quorvex/cpp/RewardVideoPub";
constexpr const char* VIDEO_METHOD = "playAd";

/// The stage select, with its video gate. The Java side plays the video and reports its end on a
/// thread of its own; that report only sets a flag in the store, which this screen polls.
class PlayLevelScene final : public MenuScene {
public:
    explicit PlayLevelScene(int /*unused*/) { init(); }

    /// The Java side's report of a video's end. Any thread may call.
    static void onAdEnd(bool watchedToTheEnd);

private:
    friend class UIPlayPopupWindow;

    void initValue() override;
    void initView() override;
    void touchButton(engine::Button& sender, engine::TouchEventType type);

    void offerVideo(int stage);
    void startPoll();
    /// Asks the Java side to play a video.
    void goPlay();
    /// The poll.
    void adPubView(float elapsed);

    std::weak_ptr<UIPlayPopupWindow> popup;
    int popupOpen = 0;  ///< While this is 1 the screen's own buttons are deaf.
    bool polling = false;
    std::vector<engine::Vec2> stagePositions;
};

}  // namespace game
