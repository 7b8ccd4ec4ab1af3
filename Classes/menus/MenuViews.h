#pragma once

#include <string>

#include "Classes/foundation/CUButtonUtil.h"
#include "Classes/foundation/Views.h"

// What several menu screens and their popups build alike.
namespace game {

/// The button of a menu screen that leads back to the title menu.
constexpr int TAG_TO_TITLE = 106;
constexpr int MENU_SHEET_Z = 1;
constexpr int NOTICE_Z = 8;
constexpr float NOTICE_FRAME_TIME = 0.5F;

/// A picture as large as the window, which is also a button.
inline void addBackgroundButton(engine::Node& screen, const std::string& file, int tag,
                                CUButtonUtil::Callback callback) {
    const auto [x, y] = windowCentre();
    CUButtonUtil::addCreButton(screen, file, file, x, y, buttonTag(tag, 0), std::move(callback));
}

/// A button of the frames "<stem>.png" and "<stem>_s.png".
inline engine::Button& addMenuButton(engine::Node& screen, const std::string& stem,
                                     engine::Vec2 position, int tag,
                                     CUButtonUtil::Callback callback) {
    return CUButtonUtil::addButton(screen, stem + ".png", stem + "_s.png", position.x, position.y,
                                   buttonTag(tag, 0), std::move(callback));
}

/// The number that a label shows, after any blanks and line breaks.
inline int numberOn(const engine::Label& label) { return std::stoi(label.text()); }

}  // namespace game
