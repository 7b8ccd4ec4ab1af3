#pragma once

#include <memory>
#include <string>

#include "Classes/foundation/UI_PopupWindowBase.h"
#include "engine/Button.h"

namespace game {

/// A general popup with a title, a message and any buttons. Its result is the tag of the button
/// released last; it is up to the callback to close it.
class UIPopupWindow : public UI_PopupWindowBase {
public:
    using SpriteRef = std::shared_ptr<engine::Sprite>;
    enum class PictureKind { File, Frame };

    /// Either sprite may be null.
    static std::shared_ptr<UIPopupWindow> create(const SpriteRef& board, const SpriteRef& image);

    bool onInit() override;

    // The popup never listens for touches itself, so none reaches these; its buttons have their
    // own.
    static bool onTouchBegan(const engine::Touch& /*touch*/) { return true; }
    static void onTouchMoved(const engine::Touch& /*touch*/) {}
    static void onTouchEnded(const engine::Touch& /*touch*/) {}
    static void onTouchCancelled(const engine::Touch& /*touch*/) {}

    /// `position` counts from the background image, if there is one. Buttons are never disabled, so
    /// the third picture is never shown.
    void addButton(const std::string& normal, const std::string& selected,
                   const std::string& disabled, PictureKind kind, engine::Vec2 position,
                   const std::string& title, int tag);
    void onBtnClickCallbackFnc(engine::Button& sender, engine::TouchEventType type);

    void setTitleString(const std::string& text) { m_TitleText->setText(text); }
    void setFontSize_Title(int size) { m_TitleText->restyle().size = static_cast<float>(size); }
    void setColor_Title(engine::Color color) { m_TitleText->restyle().color = color; }
    void setPosition_Title(engine::Vec2 position) { m_TitleText->setPosition(position); }
    void setFontName_Title(const std::string& font) { m_TitleText->restyle().font = font; }

    void setMessageString(const std::string& text) { m_MessageText->setText(text); }
    void setFontSize_Msg(int size) { m_MessageText->restyle().size = static_cast<float>(size); }
    void setColor_Msg(engine::Color color) { m_MessageText->restyle().color = color; }
    void setPosition_Msg(engine::Vec2 position) { m_MessageText->setPosition(position); }
    void setFontName_Msg(const std::string& font) { m_MessageText->restyle().font = font; }

    void setBackgroundBorard(const SpriteRef& board);
    /// The first image stays.
    void setBackgroundImage(const SpriteRef& image);
    void setBackgroundImagePosition(engine::Vec2 position);
    void setTextInit();

private:
    SpriteRef m_BackgroundImage;
    engine::Label* m_TitleText = nullptr;
    engine::Label* m_MessageText = nullptr;
    int m_ZOrder = 0;  ///< Of the next button.
};

}  // namespace game
