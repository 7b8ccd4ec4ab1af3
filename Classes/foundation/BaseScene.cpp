/*
 * Takes one screen to the next, and lets sounds through only while the stored switch is 1, which
 * is also its value until it is first written.
 */
#include "Classes/foundation/BaseScene.h"

#include "Classes/foundation/IMListener.h"
#include "Classes/foundation/StoreKeys.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr float MUSIC_VOLUME = 0.5F;

bool soundIsOn() { return store().getInt(keys::SOUND_SWITCH, 1) == 1; }

}  // namespace

BaseScene::BaseScene() { services().ads.setListener(std::make_unique<IMListener>()); }

void BaseScene::leaveFor(std::shared_ptr<Scene> scene, Transition transition) {
    // This comes before onLeave, so a timer that an override starts there is not stopped here.
    unscheduleAll();
    onLeave();
    sceneManager().replaceScene(std::move(scene), transition);
}

void BaseScene::playEffect(const char* file) {
    if (soundIsOn()) services().audio.playEffect(file);
}

void BaseScene::playMusic(const char* file) {
    if (!soundIsOn()) return;
    services().audio.playMusic(file);
    services().audio.setMusicVolume(MUSIC_VOLUME);
}

void BaseScene::bgMusicStop() {
    // With the switch off this does nothing, so stop the music before turning the switch off.
    if (soundIsOn()) services().audio.stopMusic();
}

}  // namespace game
