#include "platform/net/PageProcessRenderer.h"

#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/net/ChildProcess.h"
#include "platform/net/PageChannel.h"

namespace platform {
namespace {

/// A load that is a thread: destroying it asks the thread to stop, and joins it.
class ThreadLoad final : public engine::PageRenderer::Load {
public:
    explicit ThreadLoad(std::jthread thread) : m_thread(std::move(thread)) {}

private:
    std::jthread m_thread;
};

std::optional<engine::Page> render(const std::filesystem::path& program, const PageLimits& limits,
                                   const PageOrder& order, const std::stop_token& stop) {
    try {
        const ChildProcess child(program);
        // The child waits for its order, so the limits hold before it sees any of the page.
        child.limit(limits.cpuTime, limits.memoryBytes);
        const std::stop_callback abandon(stop, [&child] { child.hangUp(); });

        // The address can hold the user key, and anybody can read a command line.
        PageChannel channel(child.socket(), PageChannel::Clock::now() + limits.wallTime);
        channel.sendOrder(order);
        return channel.receivePage(order);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

PageProcessRenderer::PageProcessRenderer(std::filesystem::path program, const PageLimits& limits)
    : m_program(std::move(program)), m_limits(limits) {}

std::unique_ptr<engine::PageRenderer::Load> PageProcessRenderer::load(const std::string& url,
                                                                      int width, int height,
                                                                      Done done) {
    auto work = [program = m_program, limits = m_limits, order = PageOrder{url, width, height},
                 done = std::move(done)](const std::stop_token& stop) {
        std::optional<engine::Page> page = render(program, limits, order, stop);
        if (!stop.stop_requested()) done(std::move(page));
    };
    return std::make_unique<ThreadLoad>(std::jthread(std::move(work)));
}

}  // namespace platform
