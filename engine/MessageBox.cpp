/*
 * Shows a modal message with a title and an OK button. The request is posted to the frame loop,
 * where the box is built and put into the overlay; being there, it takes input away from the
 * scene. The OK button and the back key both remove it, which ends its hold on input.
 */
#include "engine/MessageBox.h"

#include "engine/Button.h"
#include "engine/Engine.h"

namespace engine {
namespace {

using namespace messageBox;

constexpr Color VEIL{8, 6, 24, 180};

/// Keeps a message over anything else in the overlay.
constexpr int MESSAGE_Z = 100;

class MessageBox : public ColorLayer {
public:
    MessageBox(const std::string& message, const std::string& title)
        : ColorLayer(VEIL, windowSize()) {
        const Vec2 centre = windowSize().centre();
        auto text = std::make_shared<Label>(
            message, TextStyle{DISPLAY_FONT, TEXT_SIZE, WHITE, TEXT_WIDTH}, centre);
        // The wrapped text must be measured before anything is placed, since its height sets that
        // of the box; the label therefore starts at a provisional position.
        const Layout layout = layoutAround(centre, text->textSize().height);
        text->setPosition(layout.message);

        addChild(std::make_shared<Sprite>(makePanel(layout.box, CORNER, RIM), centre));
        // A radius smaller by the rim's width keeps the rim equally thick around the corners.
        addChild(
            std::make_shared<Sprite>(makePanel(layout.inner, CORNER - RIM_WIDTH, GROUND), centre));
        addChild(
            std::make_shared<Label>(title, TextStyle{DISPLAY_FONT, TITLE_SIZE, RIM}, layout.title));
        addChild(std::move(text));
        addOkButton(layout.button);
        setKeyReleasedHandler([this](int keyCode) {
            if (keyCode == KEY_BACK) removeFromParent();
        });
    }

    // Claiming every point keeps touches beside the button from reaching anything behind the
    // message.
    bool claimsTouch(Vec2 /*point*/) const override { return true; }

private:
    void addOkButton(Vec2 position) {
        const auto dismiss = [this](Button&, TouchEventType type) {
            // A release off the button comes as cancelled, so sliding away before lifting keeps
            // the message open.
            if (type == TouchEventType::Ended) removeFromParent();
        };
        const float corner = BUTTON_SIZE.height / 2;
        addChild(std::make_shared<Button>(makePanel(BUTTON_SIZE, corner, RIM),
                                          makePanel(BUTTON_SIZE, corner, RIM_PRESSED), position,
                                          dismiss))
            .setTitle("OK", {DISPLAY_FONT, BUTTON_TEXT_SIZE, GROUND});
    }
};

}  // namespace

namespace messageBox {

// Title and button are centred in the bands above and below the message. If those bands were 60
// and 100 and the message 40 high, the box would be 200 high, with the title 70 above the centre,
// the message 20 above and the button 50 below.
Layout layoutAround(Vec2 centre, float messageHeight) {
    const float height = messageHeight + ROOM_ABOVE_MESSAGE + ROOM_BELOW_MESSAGE;
    return {{WIDTH, height},
            {WIDTH - 2 * RIM_WIDTH, height - 2 * RIM_WIDTH},
            centre + Vec2{0, (height - ROOM_ABOVE_MESSAGE) / 2},
            centre + Vec2{0, (ROOM_BELOW_MESSAGE - ROOM_ABOVE_MESSAGE) / 2},
            centre - Vec2{0, (height - ROOM_BELOW_MESSAGE) / 2}};
}

}  // namespace messageBox

void showMessageBox(std::string message, std::string title) {
    // Posting lets the caller be on another thread, provided the engine keeps running during the
    // call; the message appears when the mailbox is next delivered.
    frameLoop()->post([message = std::move(message), title = std::move(title)] {
        sceneManager().overlay().addChild(std::make_shared<MessageBox>(message, title), MESSAGE_Z);
    });
}

}  // namespace engine
