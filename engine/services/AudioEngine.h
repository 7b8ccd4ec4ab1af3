#pragma once

#include <string>

namespace engine {

/// Plays sound files, named as assets.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void preloadEffect(const std::string& file) = 0;
    /// Once, as recorded: at its own pitch, centred and at full gain.
    virtual void playEffect(const std::string& file) = 0;

    virtual void preloadMusic(const std::string& file) = 0;
    /// Loops the file. If it is playing already it carries on.
    virtual void playMusic(const std::string& file) = 0;
    /// From 0 to 1.
    virtual void setMusicVolume(float volume) = 0;
    /// Keeps the music loaded.
    virtual void stopMusic() = 0;
};

}  // namespace engine
