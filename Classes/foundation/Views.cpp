/*
 * Builds the sprites, sheet layers, animations and labels of the screens. Pictures come from the
 * shared frame cache, either by name from a sheet that was loaded earlier or straight from a file.
 * A list of frames then goes to loopingSprite or playingSprite, which wrap it in an action.
 */
#include "Classes/foundation/Views.h"

#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr std::size_t BATCH_CAPACITY = 29;
constexpr PixelRect SHOW_RECT{0, 0, 640, 440};
constexpr Vec2 SHOW_POSITION{320, 916};

}  // namespace

Vec2 windowCentre() { return windowSize().centre(); }

std::shared_ptr<Sprite> frameSprite(const std::string& name, Vec2 position) {
    return std::make_shared<Sprite>(frameCache().frame(name), position);
}

std::shared_ptr<Sprite> fileSprite(const std::string& name, Vec2 position) {
    return std::make_shared<Sprite>(frameCache().file(name), position);
}

SpriteBatch& addSheetLayer(Node& screen, const std::string& sheet, int zOrder, int tag) {
    // Loaded first, so that the sheet's frames can be looked up by name once this returns.
    frameCache().addSheet(sheet + ".plist");
    auto layer = std::make_shared<SpriteBatch>(sheet + ".png", BATCH_CAPACITY);
    layer->setTag(tag);
    return screen.addChild(std::move(layer), zOrder);
}

std::string numbered(const std::string& stem, int number) {
    return stem + std::to_string(number) + ".png";
}

Frames frameFamily(const std::string& stem, int count) {
    Frames frames;
    // Numbers start at 1: "noitem_" with a count of 2 gives noitem_1.png and noitem_2.png.
    for (int number = 1; number <= count; ++number) {
        frames.push_back(frameCache().frame(numbered(stem, number)));
    }
    return frames;
}

std::shared_ptr<Sprite> loopingSprite(Frames frames, float frameTime, Vec2 position) {
    // Needs at least one frame. The first is read here, before the list is moved into the action.
    auto sprite = std::make_shared<Sprite>(frames.front(), position);
    sprite->runAction(animate(std::move(frames), frameTime).forever());
    return sprite;
}

std::shared_ptr<Sprite> playingSprite(Frames frames, float frameTime, Vec2 position,
                                      Action::Callback ended) {
    auto sprite = std::make_shared<Sprite>(frames.front(), position);
    // The callback is chained behind the last frame, so a notice can remove itself there.
    sprite->runAction(animate(std::move(frames), frameTime).then(std::move(ended)));
    return sprite;
}

std::shared_ptr<Sprite> pictureShow(const std::string& stem, int count, float frameTime) {
    Frames frames;
    for (int number = 1; number <= count; ++number) {
        // Each file is cut to the same 640 by 440 area, so the picture keeps its size from frame
        // to frame.
        frames.push_back(cutFrame(frameCache().file(numbered(stem, number)), SHOW_RECT));
    }
    return loopingSprite(std::move(frames), frameTime, SHOW_POSITION);
}

std::shared_ptr<Label> numberLabel(int number, float fontSize, Size box, Vec2 position) {
    return std::make_shared<Label>(std::to_string(number), TextStyle{SYSTEM_FONT, fontSize, WHITE},
                                   position, box);
}

}  // namespace game
