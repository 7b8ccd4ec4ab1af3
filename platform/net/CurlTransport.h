#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services/HttpTransport.h"
#include "platform/net/TransferLimits.h"

namespace platform {

class TransferPool;

/// Carries requests on a thread of its own, which the first request starts.
class CurlTransport final : public engine::HttpTransport {
public:
    CurlTransport();
    explicit CurlTransport(const TransferLimits& limits);
    ~CurlTransport() override;

    void send(engine::HttpRequest request, Done done) override;

private:
    struct Order {
        engine::HttpRequest request;
        Done done;
    };

    void run(const std::stop_token& stop);
    std::vector<Order> takeOrders();

    TransferLimits m_limits;
    std::mutex m_mutex;  ///< Guards the orders, and the making of the pool and the thread.
    std::vector<Order> m_orders;
    std::unique_ptr<TransferPool> m_pool;
    std::jthread m_thread;  ///< Last, so that it has ended before the rest is destroyed.
};

}  // namespace platform
