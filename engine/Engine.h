#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/Application.h"
#include "engine/FrameCache.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Mailbox.h"
#include "engine/SceneManager.h"
#include "engine/services/AdKit.h"
#include "engine/services/AssetFiles.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpTransport.h"
#include "engine/services/JavaBridge.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/PageRenderer.h"
#include "engine/services/TextPainter.h"

namespace engine {

/// All that the engine needs from outside. Each service outlives the engine.
struct Services {
    KeyValueStore& store;
    AssetFiles& files;
    TextPainter& text;
    AudioEngine& audio;
    HttpTransport& http;
    PageRenderer& pages;
    AdKit& ads;
    JavaBridge& java;
    /// Opens a web address outside the app.
    std::function<void(const std::string& url)> openUrl;
    /// The app's own settings, by name.
    std::map<std::string, std::string> settings;
};

/// The running engine. There is one at a time, which the functions below reach. It has no loop and
/// no clock of its own: its host calls tick, reports input, and shows what the scene manager draws.
class Engine {
public:
    Engine(Services outside, std::uint32_t randomSeed);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    /// For a thread of the host's own: runs `work` if an engine is running, which then cannot end
    /// until `work` returns. The functions below reach that engine meanwhile. Returns whether it
    /// ran. `work` must not wait for the thread that ends the engine.
    static bool whileRunning(const std::function<void()>& work);

    /// Runs the application's launch handler and enters its first scene.
    bool launch(Application& application);
    /// One turn of the frame loop, `seconds` after the last.
    void tick(double seconds);

    const Services services;
    /// Shared with the threads that post to it, which may outlast the engine.
    const std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    std::mt19937 random;
    FrameCache frames;
    SceneManager scenes;
    Input input;
};

const Services& services();
KeyValueStore& store();
SceneManager& sceneManager();
FrameCache& frameCache();
Input& input();
std::shared_ptr<Mailbox> frameLoop();

/// The design size, whatever the size of the real window.
Size windowSize();

/// A uniform integer; both ends are included.
int randomInt(int lowest, int highest);

/// Sends a request without waiting. The reply, or the failure, arrives on the frame loop.
void sendHttp(HttpRequest request, std::function<void(const HttpResponse&)> callback);

}  // namespace engine
