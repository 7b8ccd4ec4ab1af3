#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

/// Work that any thread hands to the frame loop.
class Mailbox {
public:
    using Work = std::function<void()>;

    void post(Work work) {
        const std::scoped_lock lock(m_mutex);
        m_waiting.push_back(std::move(work));
    }

    /// Does what was posted before this call, in order.
    void deliver() {
        for (const Work& work : take()) work();
    }

private:
    std::vector<Work> take() {
        const std::scoped_lock lock(m_mutex);
        return std::exchange(m_waiting, {});
    }

    std::mutex m_mutex;
    std::vector<Work> m_waiting;
};

}  // namespace engine
