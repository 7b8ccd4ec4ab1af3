#pragma once

#include <SDL_mixer.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/AudioEngine.h"
#include "platform/sdl/Owned.h"
#include "platform/storage/AssetFolders.h"

namespace platform {

/// Sound through SDL_mixer. Opening the device takes a while, and with a stalled sound server half
/// a minute, so it happens on the side; what is asked meanwhile is done afterwards. The game does
/// not wait for it to end either: if it has not ended a moment after the game has, it is left to
/// the end of the process.
class MixerAudio final : public engine::AudioEngine {
public:
    explicit MixerAudio(const AssetFolders& assets) : m_assets(assets) {}
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    /// Returns at once. Without a sound device, all that follows is silent.
    void open();

    void preloadEffect(const std::string& file) override;
    void playEffect(const std::string& file) override;
    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file) override;
    void setMusicVolume(float volume) override;
    void stopMusic() override;

private:
    enum class State { NotYetOpen, Open, Silent };

    /// What the opener shares, which it keeps for as long as it runs.
    struct Opening {
        std::mutex mutex;  ///< Guards all of the object that holds this, too.
        std::condition_variable ended;
        State state = State::NotYetOpen;
        /// Set if the object has gone while the device was still being opened.
        bool abandoned = false;
        std::vector<std::function<void()>> waiting;
    };

    /// Each effect has a channel of its own, so a sound that is repeated quickly starts again
    /// instead of piling up.
    struct Effect {
        Owned<Mix_Chunk, Mix_FreeChunk> chunk;
        int channel = 0;
    };

    void whenOpen(std::function<void()> work);
    const Effect& effect(const std::string& file);
    Mix_Music* music(const std::string& file);

    const AssetFolders& m_assets;
    std::thread m_opener;
    const std::shared_ptr<Opening> m_opening = std::make_shared<Opening>();
    std::map<std::string, Effect> m_effects;
    std::map<std::string, Owned<Mix_Music, Mix_FreeMusic>> m_music;
    std::string m_playing;
};

}  // namespace platform
