#pragma once

#include <memory>

#include "Classes/foundation/Sounds.h"
#include "engine/Layer.h"
#include "engine/SceneManager.h"

namespace game {

constexpr engine::Transition CUT{};
constexpr engine::Transition FADE{engine::Transition::Kind::TileFade, 1.5F};
constexpr engine::Transition FADE_DOWN{engine::Transition::Kind::TileFadeDown, 0.5F};
constexpr engine::Transition SHRINK_GROW{engine::Transition::Kind::ShrinkGrow, 1.0F};
constexpr engine::Transition QUICK_SHRINK_GROW{engine::Transition::Kind::ShrinkGrow, 0.5F};
constexpr engine::Transition SLIDE{engine::Transition::Kind::Slide, 0.5F};

/// The title of every message box.
constexpr const char* MESSAGE_TITLE = "Message";

/// What every screen has: the sounds, which obey the stored sound switch, and the way to the next
/// screen.
class BaseScene : public engine::Layer {
public:
    BaseScene();

    /// Each screen overrides this, and calls the layer's own init itself.
    bool init() override { return true; }

    /// Replaces this screen. It stays on show during the transition, but its timers stop, so that
    /// it cannot ask for yet another screen.
    void leaveFor(std::shared_ptr<engine::Scene> scene, engine::Transition transition);
    template <class Screen, class... Arguments>
    void open(engine::Transition transition, Arguments&&... arguments) {
        leaveFor(engine::Scene::of(std::make_shared<Screen>(std::forward<Arguments>(arguments)...)),
                 transition);
    }

    /// The click of a button.
    static void buttonDefaultEffect() { playEffect(sounds::CLICK); }
    static void bgMusicPlay() { playMusic(sounds::MUSIC); }
    static void bgMusicStop();
    /// A star is eaten.
    static void selW1Effect() { playEffect(sounds::STAR); }
    /// The game is over.
    static void selW2Effect() { playEffect(sounds::GAME_OVER); }
    /// The board is tapped.
    static void selW3Effect() { playEffect(sounds::BOARD_TAP); }
    /// The stage is cleared.
    static void selW4Effect() { playEffect(sounds::STAGE_CLEAR); }
    /// The head takes a tile.
    static void hitEffect() { playEffect(sounds::TILE_TAKEN); }
    /// A jewel is eaten.
    static void falleEffect() { playEffect(sounds::JEWEL); }

    // No screen uses these.
    static void bgGalleryMusicPlay() { playMusic("plonix_gallerybgm.mp3"); }
    static void bgGalleryMusicStop() { bgMusicStop(); }
    static void selShootEffect() { hitEffect(); }
    static void stageClearEffect() { playEffect("plonix_stageclear.wav"); }
    static void stageFailEffect() {}
    static void stageBlueOwlEffect() {}

protected:
    /// Called when the screen is left, before the transition begins.
    virtual void onLeave() {}

private:
    static void playEffect(const char* file);
    static void playMusic(const char* file);
};

}  // namespace game
