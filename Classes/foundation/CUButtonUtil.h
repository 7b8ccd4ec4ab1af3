#pragma once

#include <memory>
#include <string>

#include "engine/Button.h"

namespace game {

/// Makes a button and adds it to `parent`, in one call. The tag's fraction is dropped.
class CUButtonUtil {
public:
    using Callback = engine::Button::Callback;

    static std::unique_ptr<CUButtonUtil> create() { return std::make_unique<CUButtonUtil>(); }

    /// From two frames of a loaded sheet.
    static engine::Button& addButton(engine::Node& parent, const std::string& normal,
                                     const std::string& pressed, float x, float y, float tag,
                                     Callback callback);
    static engine::Button& addPointButton(engine::Node& parent, const std::string& normal,
                                          const std::string& pressed, engine::Vec2 position,
                                          float tag, Callback callback);
    /// The same, with a count written under the button's middle.
    static engine::Button& addItemTitleButton(engine::Node& parent, const std::string& normal,
                                              const std::string& pressed, engine::Vec2 position,
                                              float tag, Callback callback, int count);
    /// From two picture files.
    static engine::Button& addCreButton(engine::Node& parent, const std::string& normal,
                                        const std::string& pressed, float x, float y, float tag,
                                        Callback callback);

    /// How counts are written on buttons.
    static engine::TextStyle countStyle() { return {.size = 50}; }
    /// The title that addItemTitleButton gives a count.
    static std::string countTitle(int count) { return "\n\n" + std::to_string(count); }
};

/// The tag of the button at `offset` in a row of buttons, as the factory takes it.
constexpr float buttonTag(int first, int offset) { return static_cast<float>(first + offset); }

}  // namespace game
