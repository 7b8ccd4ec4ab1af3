/*
 * Answers the game's request for a rewarded video by laying a five-second clip over the current
 * scene. The bridge adds a Clip to the overlay and returns at once; the outcome comes later,
 * through PlayLevelScene::onAdEnd. The progress bar's tween also serves as the clip's clock,
 * setting the milliseconds watched. The end of the bar, the close button and the back key all lead
 * to finish, which stores the figures, reports them and takes the clip away.
 */
#include "desktop/VideoStandIn.h"

#include <algorithm>
#include <cmath>

#include "Classes/Navigation.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/foundation/Views.h"
#include "Classes/menus/PlayLevelScene.h"
#include "engine/Button.h"
#include "engine/Engine.h"

using namespace engine;

namespace desktop {
namespace {

constexpr int LENGTH_MS = 5000;
constexpr float LENGTH = LENGTH_MS / 1000.F;
/// The last picture stays until the stage select has polled, so that no touch can come between.
constexpr float LINGER = 0.15F;
// Shared out over the clip's 5 seconds, this gives each picture about 0.45 seconds.
constexpr int STORY_PICTURES = 11;

constexpr Color NIGHT{18, 15, 46};
constexpr Color PLATE{58, 50, 124};
constexpr Color PLATE_PRESSED{96, 84, 180};
constexpr Color GOLD{255, 205, 92};

/// The story is drawn on the top of the lobby's background, so the clip shows that part of it.
constexpr PixelRect SCENERY{0, 0, 640, 460};
constexpr Rect SCREEN{{0, 380}, {640, 460}};
constexpr Vec2 STORY_POSITION{320, 620};
// The bar reaches from 366 to 380, where the scenery begins, so the two meet without a gap.
constexpr Rect BAR{{0, 366}, {640, 14}};
constexpr Vec2 CLOSE_POSITION{576, 1072};
constexpr Size CLOSE_SIZE{72, 72};

class Clip : public ColorLayer {
public:
    Clip() : ColorLayer(NIGHT, windowSize()) {
        addChild(std::make_shared<Sprite>(cutFrame(frameCache().file("11.jpg"), SCENERY),
                                          SCREEN.centre()));
        addChild(game::pictureShow("story_", STORY_PICTURES, LENGTH / STORY_PICTURES))
            .setPosition(STORY_POSITION);
        addChild(std::make_shared<Label>("The story of Morvel", TextStyle{DISPLAY_FONT, 50, GOLD},
                                         Vec2{320, 910}));
        addChild(std::make_shared<Label>("Your stage opens when the clip ends.",
                                         TextStyle{DISPLAY_FONT, 28}, Vec2{320, 300}));
        addProgressBar();
        addCloseButton();
        game::onBackKey(*this, [this] { finish(); });
    }

    // Claims a touch at any point, so that what lies under the clip is not pressed while it plays.
    bool claimsTouch(Vec2 /*point*/) const override { return true; }

private:
    void addProgressBar() {
        addChild(std::make_shared<ColorLayer>(PLATE, BAR.size)).setPosition(BAR.origin);
        Node& filled = addChild(std::make_shared<ColorLayer>(GOLD, Size{}));
        filled.setPosition(BAR.origin);
        // Makes the tween for the bar it is given. Progress runs from 0 to 1: at 0.5 the time
        // watched is 2500 ms and the bar 320 wide.
        const auto fill = [this](Node& bar) -> Action::Tween {
            return [this, &bar](float progress) {
                // The cast cuts off fractions, so the clip counts as whole only once progress is
                // exactly 1: 0.9999 still gives 4999.
                m_watchedMs = static_cast<int>(progress * LENGTH_MS);
                bar.setContentSize({std::round(BAR.size.width * progress), BAR.size.height});
            };
        };
        // The finish follows the tween, so the time watched has its last value by then.
        filled.runAction(Action(LENGTH, fill).then([this](Node&) { finish(); }));
    }

    void addCloseButton() {
        const float radius = CLOSE_SIZE.width / 2;
        const auto close = [this](Button&, TouchEventType type) {
            if (type == TouchEventType::Ended) finish();
        };
        addChild(std::make_shared<Button>(makePanel(CLOSE_SIZE, radius, PLATE),
                                          makePanel(CLOSE_SIZE, radius, PLATE_PRESSED),
                                          CLOSE_POSITION, close))
            .setTitle("×", {.size = 56});
    }

    void finish() {
        // A second call can come while a whole clip lingers, from the close button or the back
        // key. It must not store and report the result again.
        if (std::exchange(m_finished, true)) return;
        const bool whole = m_watchedMs == LENGTH_MS;
        // Both figures are stored before onAdEnd is called, so that they are in place for whatever
        // it sets off.
        store().setInt(game::keys::VIDEO_LENGTH, LENGTH_MS);
        store().setInt(game::keys::VIDEO_WATCHED, m_watchedMs);
        game::PlayLevelScene::onAdEnd(whole);
        if (whole) {
            schedule(&Clip::leave, LINGER);
        } else {
            // A clip cut short has nothing to wait for. Removal may destroy this object, so
            // nothing may use its members afterwards.
            removeFromParent();
        }
    }

    void leave(float /*elapsed*/) { removeFromParent(); }

    int m_watchedMs = 0;
    bool m_finished = false;
};

}  // namespace

std::optional<bool> VideoStandIn::callStaticBoolean(const std::string& className,
                                                    const std::string& method) {
    // Any other call gets no answer, which differs from an answer of false.
    if (className != game::VIDEO_CLASS || method != game::VIDEO_METHOD) return std::nullopt;
    sceneManager().overlay().addChild(std::make_shared<Clip>());
    // Says that the clip has begun, not that it was watched.
    return true;
}

}  // namespace desktop
