/*
 * Makes buttons from a normal and a pressed picture and hands them to a parent node. The methods
 * differ in where the pictures come from: addButton and addItemTitleButton go through
 * addPointButton, which looks up sheet frames by name, while addCreButton names picture files.
 * Both ways end in one helper, which sets the tag and returns a reference to the button, now added
 * to the parent.
 */
#include "Classes/foundation/CUButtonUtil.h"

#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

Button& add(Node& parent, std::shared_ptr<Button> button, float tag) {
    // The cast cuts toward zero, so 12.9 gives the tag 12.
    button->setTag(static_cast<int>(tag));
    return parent.addChild(std::move(button));
}

}  // namespace

Button& CUButtonUtil::addButton(Node& parent, const std::string& normal, const std::string& pressed,
                                float x, float y, float tag, Callback callback) {
    return addPointButton(parent, normal, pressed, {x, y}, tag, std::move(callback));
}

Button& CUButtonUtil::addPointButton(Node& parent, const std::string& normal,
                                     const std::string& pressed, Vec2 position, float tag,
                                     Callback callback) {
    return add(parent,
               std::make_shared<Button>(frameCache().frame(normal), frameCache().frame(pressed),
                                        position, std::move(callback)),
               tag);
}

Button& CUButtonUtil::addItemTitleButton(Node& parent, const std::string& normal,
                                         const std::string& pressed, Vec2 position, float tag,
                                         Callback callback, int count) {
    Button& button = addPointButton(parent, normal, pressed, position, tag, std::move(callback));
    // A count of 3 is written as two line breaks and "3". Code that changes the title later needs
    // countTitle too, or the number moves up.
    button.setTitle(countTitle(count), countStyle());
    return button;
}

Button& CUButtonUtil::addCreButton(Node& parent, const std::string& normal,
                                   const std::string& pressed, float x, float y, float tag,
                                   Callback callback) {
    return add(parent,
               std::make_shared<Button>(frameCache().file(normal), frameCache().file(pressed),
                                        Vec2{x, y}, std::move(callback)),
               tag);
}

}  // namespace game
