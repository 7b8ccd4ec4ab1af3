#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"

// The few things that every screen builds its view from.
namespace game {

using Frames = std::vector<engine::FrameRef>;

engine::Vec2 windowCentre();

/// A sprite of a frame of a loaded sheet.
std::shared_ptr<engine::Sprite> frameSprite(const std::string& name, engine::Vec2 position);
/// A sprite of a picture file.
std::shared_ptr<engine::Sprite> fileSprite(const std::string& name, engine::Vec2 position);

/// Loads "<sheet>.plist" and adds a layer that draws from "<sheet>.png".
engine::SpriteBatch& addSheetLayer(engine::Node& screen, const std::string& sheet, int zOrder,
                                   int tag);

/// "<stem><number>.png"
std::string numbered(const std::string& stem, int number);

/// The frames "<stem>1.png" to "<stem><count>.png" of a loaded sheet.
Frames frameFamily(const std::string& stem, int count);

/// A sprite that shows the frames in turn, for ever.
std::shared_ptr<engine::Sprite> loopingSprite(Frames frames, float frameTime,
                                              engine::Vec2 position);

/// A sprite that shows the frames once, and is then handed to `ended`.
std::shared_ptr<engine::Sprite> playingSprite(Frames frames, float frameTime, engine::Vec2 position,
                                              engine::Action::Callback ended);

/// Loops the picture files "<stem>1.png" to "<stem><count>.png" across the top of the screen.
std::shared_ptr<engine::Sprite> pictureShow(const std::string& stem, int count, float frameTime);

/// A white number, centred in a box.
std::shared_ptr<engine::Label> numberLabel(int number, float fontSize, engine::Size box,
                                           engine::Vec2 position);

}  // namespace game
