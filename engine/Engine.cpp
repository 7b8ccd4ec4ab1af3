/*
 * Publishes one engine through a global pointer, which the free functions follow, and runs its
 * turns. The pointer changes under the exclusive lock, while whileRunning holds the shared one, so
 * an engine cannot vanish during another thread's work. Launching and ticking both end by settling
 * the scenes.
 */
#include "engine/Engine.h"

#include <atomic>
#include <shared_mutex>

namespace engine {
namespace {

std::atomic<Engine*> running = nullptr;
/// Held shared by each call from another thread, and exclusively while an engine begins or ends.
std::shared_mutex lifetime;

// There is no null check, so the functions built on this need a running engine.
Engine& current() { return *running.load(); }

}  // namespace

Engine::Engine(Services outside, std::uint32_t randomSeed)
    : services(std::move(outside)), random(randomSeed), frames(services.files), input(scenes) {
    // The members are complete by now, so no other thread can reach a half-built engine.
    const std::unique_lock lock(lifetime);
    running = this;
}

// Waits for the calls that are under way, so that none of them outlives the services.
Engine::~Engine() {
    const std::unique_lock lock(lifetime);
    running = nullptr;
}

bool Engine::whileRunning(const std::function<void()>& work) {
    const std::shared_lock lock(lifetime);
    if (running == nullptr) return false;
    work();
    return true;
}

bool Engine::launch(Application& application) {
    const bool launched = application.onLaunch();
    scenes.settle();
    return launched;
}

void Engine::tick(double seconds) {
    services.store.retryWaiting();
    // While animation is stopped, posted work stays in the mailbox; waiting store writes are
    // retried regardless.
    if (!scenes.isAnimating()) return;
    scenes.advance(seconds);
    mailbox->deliver();
    scenes.settle();
}

const Services& services() { return current().services; }
KeyValueStore& store() { return services().store; }
SceneManager& sceneManager() { return current().scenes; }
FrameCache& frameCache() { return current().frames; }
Input& input() { return current().input; }
std::shared_ptr<Mailbox> frameLoop() { return current().mailbox; }

Size windowSize() {
    const std::optional<GlView>& view = sceneManager().glView();
    return view ? view->designSize : Size{};
}

int randomInt(int lowest, int highest) {
    return std::uniform_int_distribution(lowest, highest)(current().random);
}

void sendHttp(HttpRequest request, std::function<void(const HttpResponse&)> callback) {
    // The callback holds its own share of the mailbox, so a late reply can still be posted after
    // the engine has gone.
    services().http.send(std::move(request), [loop = frameLoop(), callback = std::move(callback)](
                                                 HttpResponse response) {
        loop->post([callback, response = std::move(response)] { callback(response); });
    });
}

}  // namespace engine
