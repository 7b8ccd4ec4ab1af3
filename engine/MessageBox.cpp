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
        const float height = text->textSize().height + ROOM_ABOVE_MESSAGE + ROOM_BELOW_MESSAGE;
        text->setPosition(centre + Vec2{0, (ROOM_BELOW_MESSAGE - ROOM_ABOVE_MESSAGE) / 2});

        const Size inner{WIDTH - 2 * RIM_WIDTH, height - 2 * RIM_WIDTH};
        addChild(std::make_shared<Sprite>(makePanel({WIDTH, height}, CORNER, RIM), centre));
        addChild(std::make_shared<Sprite>(makePanel(inner, CORNER - RIM_WIDTH, GROUND), centre));
        addChild(std::make_shared<Label>(title, TextStyle{DISPLAY_FONT, TITLE_SIZE, RIM},
                                         centre + Vec2{0, (height - ROOM_ABOVE_MESSAGE) / 2}));
        addChild(std::move(text));
        addOkButton(centre - Vec2{0, (height - ROOM_BELOW_MESSAGE) / 2});
        setKeyReleasedHandler([this](int keyCode) {
            if (keyCode == KEY_BACK) removeFromParent();
        });
    }

    bool claimsTouch(Vec2 /*point*/) const override { return true; }

private:
    void addOkButton(Vec2 position) {
        const auto dismiss = [this](Button&, TouchEventType type) {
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

void showMessageBox(std::string message, std::string title) {
    frameLoop()->post([message = std::move(message), title = std::move(title)] {
        sceneManager().overlay().addChild(std::make_shared<MessageBox>(message, title), MESSAGE_Z);
    });
}

}  // namespace engine
