#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/net/Transfer.h"

namespace platform {

/// Runs transfers side by side on the thread that calls `advance`. Destroying it abandons them.
class TransferPool {
public:
    using Done = std::function<void(TransferResult)>;

    TransferPool();
    ~TransferPool();
    TransferPool(const TransferPool&) = delete;
    TransferPool& operator=(const TransferPool&) = delete;

    void add(engine::HttpRequest request, const TransferLimits& limits, Done done);
    [[nodiscard]] bool empty() const { return m_running.empty(); }

    /// Sleeps until there is work, `wake` is called or `watched` (if any) is ready to read, does
    /// the work, and reports what has ended. True if `watched` is ready.
    bool advance(int watched = -1);

    /// Ends every transfer under way or waiting to start, and reports each as one that failed.
    void endAll();

    /// Cuts short the current or next sleep. The one member that any thread may call.
    void wake();

private:
    struct Running {
        std::unique_ptr<Transfer> transfer;
        Done done;
    };

    CURLM* m_multi = nullptr;
    std::map<CURL*, Running> m_running;
};

}  // namespace platform
