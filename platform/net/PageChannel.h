#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/services/PageRenderer.h"

namespace platform {

/// What the game asks of the page program.
struct PageOrder {
    std::string url;
    int width = 0;
    int height = 0;
};

/// The conversation between the game and the page program: one order, then one page.
///
/// Both ends run on one machine, so numbers travel as they lie in memory. The page program handles
/// hostile input, so each size is checked before anything is allocated for it. Every member throws
/// `std::runtime_error` if the other end is gone, late, or breaks these rules.
class PageChannel {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int MAX_WIDTH = 2048;
    static constexpr int MAX_HEIGHT = 6000;
    static constexpr int MAX_LINKS = 1000;
    static constexpr int MAX_URL_LENGTH = 4096;

    /// The socket stays the caller's.
    explicit PageChannel(int socket, Clock::time_point deadline = Clock::time_point::max())
        : m_socket(socket), m_deadline(deadline) {}

    void sendOrder(const PageOrder& order);
    PageOrder receiveOrder();

    void sendPage(const engine::Page& page);
    engine::Page receivePage(const PageOrder& order);

private:
    void sendNumber(int number);
    int receiveNumber(int least, int most);
    void sendUrl(const std::string& url);
    std::string receiveUrl();
    void sendBytes(const void* data, std::size_t size);
    void receiveBytes(void* data, std::size_t size);
    void await(short event) const;

    int m_socket;
    Clock::time_point m_deadline;
};

}  // namespace platform
