/*
 * Drives curl's multi interface on the caller's thread. `add` files each transfer in `m_running`
 * under its curl handle, `advance` lets curl work and passes each result to its callback, and
 * `endAll` does so early, with a failure. A transfer leaves `m_running` before its callback is
 * called, so the callback may add another.
 */
#include "platform/net/TransferPool.h"

#include <limits>
#include <new>
#include <utility>

namespace platform {
namespace {

constexpr long MAX_CONNECTIONS_PER_HOST = 4;

}  // namespace

TransferPool::TransferPool() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
    if (m_multi == nullptr) throw std::bad_alloc();
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, MAX_CONNECTIONS_PER_HOST);
}

TransferPool::~TransferPool() {
    // Each handle is detached before clearing the map cleans it up, as curl requires. No callback
    // is called.
    for (const auto& [handle, running] : m_running) curl_multi_remove_handle(m_multi, handle);
    m_running.clear();
    curl_multi_cleanup(m_multi);
    curl_global_cleanup();
}

void TransferPool::add(engine::HttpRequest request, const TransferLimits& limits, Done done) {
    auto transfer = std::make_unique<Transfer>(std::move(request), limits);
    CURL* handle = transfer->handle();
    m_running.emplace(handle, Running{std::move(transfer), std::move(done)});
    curl_multi_add_handle(m_multi, handle);
}

bool TransferPool::advance(int watched) {
    curl_waitfd extra{.fd = watched, .events = CURL_WAIT_POLLIN, .revents = 0};
    // curl shortens the sleep to its own next time-out.
    curl_multi_poll(m_multi, &extra, watched >= 0 ? 1 : 0, std::numeric_limits<int>::max(),
                    nullptr);
    int count = 0;
    curl_multi_perform(m_multi, &count);

    while (const CURLMsg* message = curl_multi_info_read(m_multi, &count)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Removing the handle invalidates the message, so the code is copied first.
        const CURLcode code = message->data.result;
        const auto ended = m_running.extract(message->easy_handle);
        curl_multi_remove_handle(m_multi, ended.key());
        ended.mapped().done(ended.mapped().transfer->finish(code));
    }
    return extra.revents != 0;
}

void TransferPool::endAll() {
    // The map is emptied first, so a transfer that a callback adds is not ended and does not
    // disturb the loop.
    for (auto& [handle, running] : std::exchange(m_running, {})) {
        curl_multi_remove_handle(m_multi, handle);
        running.done(running.transfer->finish(CURLE_ABORTED_BY_CALLBACK));
    }
}

void TransferPool::wake() { curl_multi_wakeup(m_multi); }

}  // namespace platform
