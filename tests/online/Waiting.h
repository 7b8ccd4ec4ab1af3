#pragma once

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/services/HttpTransport.h"
#include "platform/net/PageProcessRenderer.h"

namespace online {

/// Turns a hang into a failure. Nothing that works comes near it.
constexpr std::chrono::seconds PATIENCE{12};

/// For a limit that must not be what ends a test.
constexpr std::chrono::hours NEVER{1};

constexpr int VIEW_WIDTH = 640;
constexpr int VIEW_HEIGHT = 909;
/// The page program that was built with the tests, or the copy that `MORVEL_PAGE_PROGRAM` names
/// for a run as a user who cannot reach the build's folder.
inline const std::string PAGE_PROGRAM_FILE = [] {
    const char* copy = std::getenv("MORVEL_PAGE_PROGRAM");
    return std::string(copy != nullptr ? copy : MORVEL_BUILD_DIR "/morvel-page");
}();
inline const char* const PAGE_PROGRAM = PAGE_PROGRAM_FILE.c_str();

/// A value that another thread will hand to `receiver()`.
template <typename T>
class Awaited {
public:
    [[nodiscard]] auto receiver() const {
        return [promise = m_promise](T value) { promise->set_value(std::move(value)); };
    }

    [[nodiscard]] bool arrived(std::chrono::seconds within = {}) const {
        return m_future.wait_for(within) == std::future_status::ready;
    }

    T get() {
        if (!arrived(PATIENCE)) throw std::runtime_error("no answer came");
        return m_future.get();
    }

private:
    std::shared_ptr<std::promise<T>> m_promise = std::make_shared<std::promise<T>>();
    std::future<T> m_future = m_promise->get_future();
};

inline engine::HttpRequest get(std::string url) {
    return {engine::HttpRequest::Type::Get, std::move(url), "", ""};
}

inline engine::HttpRequest post(std::string url, std::string body) {
    return {engine::HttpRequest::Type::Post, std::move(url), std::move(body), "tag"};
}

inline engine::HttpResponse fetch(engine::HttpTransport& transport, engine::HttpRequest request) {
    Awaited<engine::HttpResponse> response;
    transport.send(std::move(request), response.receiver());
    return response.get();
}

inline std::optional<engine::Page> render(const std::string& url,
                                          const platform::PageLimits& limits = {},
                                          const char* program = PAGE_PROGRAM) {
    Awaited<std::optional<engine::Page>> page;
    const auto load = platform::PageProcessRenderer(program, limits)
                          .load(url, VIEW_WIDTH, VIEW_HEIGHT, page.receiver());
    return page.get();
}

}  // namespace online
