#include "engine/Engine.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<Engine*> running = nullptr;

Engine& current() { return *running.load(); }

}  // namespace

Engine::Engine(Services outside, std::uint32_t randomSeed)
    : services(std::move(outside)), random(randomSeed), frames(services.files), input(scenes) {
    running = this;
}

Engine::~Engine() { running = nullptr; }

bool Engine::isRunning() { return running != nullptr; }

bool Engine::launch(Application& application) {
    const bool launched = application.onLaunch();
    scenes.settle();
    return launched;
}

void Engine::tick(double seconds) {
    services.store.retryWaiting();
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
    services().http.send(std::move(request), [loop = frameLoop(), callback = std::move(callback)](
                                                 HttpResponse response) {
        loop->post([callback, response = std::move(response)] { callback(response); });
    });
}

}  // namespace engine
