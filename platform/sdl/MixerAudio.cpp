/*
 * Plays effects and music through SDL_mixer without making the caller wait for the sound device. A
 * thread opens the device while whenOpen queues what is asked for; the thread then runs the queue
 * in order, and later work runs at once on the caller's thread. The mutex in m_opening guards the
 * state and the queue, and it is also held while work runs, which keeps the loaded sounds and the
 * current tune to one thread at a time.
 */
#include "platform/sdl/MixerAudio.h"

#include <dlfcn.h>

#include <chrono>
#include <utility>

#include "engine/Log.h"

namespace platform {
namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr int STEREO = 2;
constexpr int BUFFER_SAMPLES = 1024;
constexpr int FOR_EVER = -1;
/// At the end, the opener is given this long before it is left to itself.
constexpr auto LONGEST_WAIT_AT_EXIT = std::chrono::milliseconds(250);

/// On a machine without sound, ALSA would write a screenful of complaints.
void silenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    struct Quiet {
        static void handle(const char*, int, const char*, int, const char*, ...) {}
    };
    // Looked up among the libraries already loaded, so the program needs no link to ALSA and skips
    // this where it is absent.
    if (void* setHandler = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")) {
        reinterpret_cast<SetHandler>(setHandler)(Quiet::handle);
    }
}

template <class Sound>
Sound* reportedIfNull(Sound* sound, const std::string& file) {
    if (sound == nullptr) engine::logError("missing or unreadable sound: %s", file.c_str());
    return sound;
}

}  // namespace

MixerAudio::~MixerAudio() {
    if (m_opener.joinable()) {
        // The wait releases the lock, so the opener can take it and finish.
        std::unique_lock lock(m_opening->mutex);
        if (!m_opening->ended.wait_for(lock, LONGEST_WAIT_AT_EXIT,
                                       [this] { return m_opening->state != State::NotYetOpen; })) {
            // Nothing has been loaded, so nothing is freed, and SDL_mixer is left to the opener.
            m_opening->abandoned = true;
            // Queued work points to this object, which is about to go. The opener later finds the
            // mark and returns without running anything.
            m_opening->waiting.clear();
            lock.unlock();
            m_opener.detach();
            return;
        }
        lock.unlock();
        m_opener.join();
    }
    // Sounds must be freed while the mixer is still open; the members' own destructors would run
    // too late.
    m_effects.clear();
    m_music.clear();
    if (m_opening->state == State::Open) Mix_CloseAudio();
    Mix_Quit();
}

void MixerAudio::open() {
    silenceAlsa();
    // The thread gets m_opening rather than this, because the destructor may leave it running.
    m_opener = std::thread([opening = m_opening] {
        // Opened without the lock, as it can take long and callers must still be able to queue
        // work.
        const bool opened =
            Mix_OpenAudio(SAMPLE_RATE, MIX_DEFAULT_FORMAT, STEREO, BUFFER_SAMPLES) == 0;
        const std::scoped_lock lock(opening->mutex);
        if (opening->abandoned) return;
        if (!opened) engine::logLine("no sound: %s", Mix_GetError());
        // The lock is held until the state changes, so new requests run after the queued ones.
        // Without a device the queue is simply dropped.
        for (const auto& work : std::exchange(opening->waiting, {})) {
            if (opened) work();
        }
        opening->state = opened ? State::Open : State::Silent;
        opening->ended.notify_all();
        // SDL frees what it keeps for a thread only if it started that thread itself.
        SDL_TLSCleanup();
    });
}

void MixerAudio::whenOpen(std::function<void()> work) {
    const std::scoped_lock lock(m_opening->mutex);
    switch (m_opening->state) {
        case State::NotYetOpen: m_opening->waiting.push_back(std::move(work)); break;
        case State::Open: work(); break;
        case State::Silent: break;
    }
}

// Takes no lock itself; callers already hold it. A file that fails to load keeps its empty entry,
// so it is reported once and not tried again.
const MixerAudio::Effect& MixerAudio::effect(const std::string& file) {
    const auto [entry, isNew] = m_effects.try_emplace(file);
    if (isNew) {
        const auto path = m_assets.find(file).value_or("");
        entry->second.chunk.reset(reportedIfNull(Mix_LoadWAV(path.c_str()), file));
        // Each effect has a channel to itself: the third one raises the count to 3 and gets
        // channel 2. Played again too soon, it cuts off itself and no other effect.
        entry->second.channel = Mix_AllocateChannels(static_cast<int>(m_effects.size())) - 1;
    }
    return entry->second;
}

Mix_Music* MixerAudio::music(const std::string& file) {
    const auto [entry, isNew] = m_music.try_emplace(file);
    if (isNew) {
        const auto path = m_assets.find(file).value_or("");
        entry->second.reset(reportedIfNull(Mix_LoadMUS(path.c_str()), file));
    }
    return entry->second.get();
}

void MixerAudio::preloadEffect(const std::string& file) {
    whenOpen([this, file] { effect(file); });
}

// An effect belongs to its moment, so it does not wait for the device.
void MixerAudio::playEffect(const std::string& file) {
    const std::scoped_lock lock(m_opening->mutex);
    if (m_opening->state != State::Open) return;
    const auto& [chunk, channel] = effect(file);
    if (chunk) Mix_PlayChannel(channel, chunk.get(), 0);
}

void MixerAudio::preloadMusic(const std::string& file) {
    whenOpen([this, file] { music(file); });
}

void MixerAudio::playMusic(const std::string& file) {
    whenOpen([this, file] {
        // Asking again for the current tune lets it play on instead of starting it over.
        if (std::exchange(m_playing, file) == file) return;
        if (Mix_Music* tune = music(file)) Mix_PlayMusic(tune, FOR_EVER);
    });
}

void MixerAudio::setMusicVolume(float volume) {
    // A volume of 0.5 becomes 64 of SDL_mixer's 128.
    whenOpen([volume] { Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME)); });
}

void MixerAudio::stopMusic() {
    whenOpen([this] {
        Mix_HaltMusic();
        // Forgotten, so that the same tune can be started again later.
        m_playing.clear();
    });
}

}  // namespace platform
