/*
 * Assembles a popup from optional pictures, two labels and buttons added later. Creation runs in a
 * fixed order: onInit resets the image and the layer counter, then come board and image, and the
 * text last, because the title's place depends on the image. A released button leaves its tag as
 * the result and calls the callback, while the window stays open.
 */
#include "Classes/unplaced/UIPopupWindow.h"

#include "Classes/foundation/Views.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int BOARD_Z = -10;
constexpr int IMAGE_Z = -1;
constexpr int TEXT_Z_OVER_BUTTONS = 100;
constexpr float TITLE_BELOW_TOP = 40;
constexpr Vec2 MESSAGE_OFFSET{0, 20};

}  // namespace

std::shared_ptr<UIPopupWindow> UIPopupWindow::create(const SpriteRef& board,
                                                     const SpriteRef& image) {
    auto popup = initialised<UIPopupWindow>();
    if (!popup) return nullptr;
    popup->setBackgroundBorard(board);
    popup->setBackgroundImage(image);
    popup->setTextInit();
    return popup;
}

bool UIPopupWindow::onInit() {
    m_ZOrder = 1;
    m_BackgroundImage = nullptr;
    return true;
}

// The board is not remembered, so a second call adds another one.
void UIPopupWindow::setBackgroundBorard(const SpriteRef& board) {
    if (board) addChild(board, BOARD_Z).setPosition(windowCentre());
}

void UIPopupWindow::setBackgroundImage(const SpriteRef& image) {
    if (m_BackgroundImage) {
        logError("Already BackgroundImage (UIPopupWindow::setBackgroundImage)");
        return;
    }
    // A null image leaves the slot free, so a later call can still fill it.
    m_BackgroundImage = image;
    if (image) addChild(image, IMAGE_Z).setPosition(windowCentre());
}

void UIPopupWindow::setBackgroundImagePosition(Vec2 position) {
    if (m_BackgroundImage) m_BackgroundImage->setPosition(position);
}

void UIPopupWindow::setTextInit() {
    Vec2 title;
    if (m_BackgroundImage) {
        // An image 400 high puts the title 160 above the window's centre. This is worked out once;
        // moving the image later leaves the title where it is.
        title =
            windowCentre() + Vec2{0, m_BackgroundImage->contentSize().height / 2 - TITLE_BELOW_TOP};
    }
    // Buttons count up from 1 and the text gets 101, which keeps it above the first hundred of
    // them.
    const int z = m_ZOrder + TEXT_Z_OVER_BUTTONS;
    m_TitleText = &addChild(std::make_shared<Label>("", TextStyle{.color = BLACK}, title), z);
    m_MessageText =
        &addChild(std::make_shared<Label>("", TextStyle{}, windowCentre() + MESSAGE_OFFSET), z);
}

void UIPopupWindow::addButton(const std::string& normal, const std::string& selected,
                              const std::string& /*disabled*/, PictureKind kind, Vec2 position,
                              const std::string& title, int tag) {
    const auto load = [kind](const std::string& name) {
        return kind == PictureKind::File ? frameCache().file(name) : frameCache().frame(name);
    };
    // Uses the image's position at this moment: with the image at {320, 480}, {0, -100} becomes
    // {320, 380}. Buttons already added do not follow if it moves.
    if (m_BackgroundImage) position = position + m_BackgroundImage->position();
    auto button =
        std::make_shared<Button>(load(normal), load(selected), position,
                                 std::bind_front(&UIPopupWindow::onBtnClickCallbackFnc, this));
    button->setTitle(title, {});
    button->setTag(tag);
    addChild(std::move(button), m_ZOrder++);
}

void UIPopupWindow::onBtnClickCallbackFnc(Button& sender, TouchEventType type) {
    if (type != TouchEventType::Ended) return;
    m_Result = sender.tag();
    onCallBackFunc();
}

}  // namespace game
