/*
 * Passes requests from any thread to a single worker, which drives a TransferPool. A send queues
 * its order under the lock and wakes the pool; the worker empties the queue, adds the orders to
 * the pool and advances it, round after round, until asked to stop.
 */
#include "platform/net/CurlTransport.h"

#include <utility>

#include "platform/net/TransferPool.h"

namespace platform {

CurlTransport::CurlTransport() = default;

CurlTransport::CurlTransport(const TransferLimits& limits) : m_limits(limits) {}

CurlTransport::~CurlTransport() = default;

void CurlTransport::send(engine::HttpRequest request, Done done) {
    const std::lock_guard lock(m_mutex);
    m_orders.push_back({std::move(request), std::move(done)});
    // Null until the worker has made it; orders queued before then are found by its first
    // takeOrders.
    if (m_pool) m_pool->wake();
    if (!m_thread.joinable()) {
        m_thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
    }
}

void CurlTransport::run(const std::stop_token& stop) {
    // Starting curl takes milliseconds, which `send` must not spend waiting for the lock.
    auto pool = std::make_unique<TransferPool>();
    {
        const std::lock_guard lock(m_mutex);
        m_pool = std::move(pool);
    }

    const std::stop_callback wakeToStop(stop, [this] { m_pool->wake(); });
    while (!stop.stop_requested()) {
        for (Order& order : takeOrders()) {
            m_pool->add(std::move(order.request), m_limits,
                        [done = std::move(order.done)](TransferResult result) {
                            done(std::move(result.response));
                        });
        }
        m_pool->advance();
    }
}

std::vector<CurlTransport::Order> CurlTransport::takeOrders() {
    const std::lock_guard lock(m_mutex);
    // The lock is released before the pool touches the orders, so a `done` may itself call send.
    return std::exchange(m_orders, {});
}

}  // namespace platform
