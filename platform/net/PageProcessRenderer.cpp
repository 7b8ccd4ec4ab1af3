#include "platform/net/PageProcessRenderer.h"

#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/net/ChildProcess.h"
#include "platform/net/PageChannel.h"
#include "platform/net/PageFetcher.h"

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
                                   PageOrder order, const std::stop_token& stop) {
    try {
        const auto deadline = PageChannel::Clock::now() + limits.wallTime;
        // Started first, so that it readies its fonts while the page is on its way. It waits for
        // its order, so the limits hold before it sees any of the page.
        const ChildProcess child(program);
        child.limit(limits.cpuTime, limits.memoryBytes);
        PageFetcher fetcher(child.socket(), deadline);
        // Hanging up also wakes the fetcher, which watches the socket.
        const std::stop_callback abandon(stop, [&child] { child.hangUp(); });

        if (!fetcher.fetchPage(order)) return std::nullopt;
        // The address can hold the user key, and anybody can read a command line.
        PageChannel channel(child.socket(), deadline);
        channel.sendOrder(order);
        return fetcher.serve(channel, order);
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
    PageOrder order;
    order.url = url;
    order.width = width;
    order.height = height;
    auto work = [program = m_program, limits = m_limits, order = std::move(order),
                 done = std::move(done)](const std::stop_token& stop) {
        std::optional<engine::Page> page = render(program, limits, order, stop);
        if (!stop.stop_requested()) done(std::move(page));
    };
    return std::make_unique<ThreadLoad>(std::jthread(std::move(work)));
}

}  // namespace platform
