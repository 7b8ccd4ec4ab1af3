#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/services/PageRenderer.h"

namespace platform {

/// What the game asks of the page program: a page that the game has fetched, to be fitted to a
/// view.
struct PageOrder {
    std::string url;  ///< Where the redirects led, which the page's own addresses start from.
    int width = 0;
    int height = 0;
    std::string contentType;
    std::string document;  ///< As the server sent it.
};

/// What the page program asks of the game once it has its order. It has no network of its own.
enum class PageRequest {
    Prefetch,  ///< Begin fetching a part of the page. No answer.
    Part,      ///< Send a part: its bytes, which are none if it could not be had.
    Page,      ///< The finished page follows.
};

/// The conversation between the game and the page program: an order, any number of requests for
/// the page's parts, then the page.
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
    static constexpr int MAX_DOCUMENT_BYTES = 2 << 20;
    static constexpr int MAX_PART_BYTES = 4 << 20;

    /// False for an address that the other end would refuse: empty, too long, or with a control
    /// character.
    static bool carries(const std::string& url);

    /// The socket stays the caller's.
    explicit PageChannel(int socket, Clock::time_point deadline = Clock::time_point::max())
        : m_socket(socket), m_deadline(deadline) {}

    void sendOrder(const PageOrder& order);
    PageOrder receiveOrder();

    /// With `Page`, the address is not sent; `sendPage` sends that request by itself.
    void sendRequest(PageRequest request, const std::string& url);
    /// The address is empty for `Page`, which `receivePage` must then follow.
    std::pair<PageRequest, std::string> receiveRequest();

    void sendPart(const std::string& bytes);
    std::string receivePart();

    void sendPage(const engine::Page& page);
    engine::Page receivePage(const PageOrder& order);

private:
    void sendNumber(int number);
    int receiveNumber(int least, int most);
    void sendText(const std::string& text);
    std::string receiveText(int most);
    void sendUrl(const std::string& url) { sendText(url); }
    std::string receiveUrl();
    void sendBytes(const void* data, std::size_t size);
    void receiveBytes(void* data, std::size_t size);
    void await(short event) const;

    int m_socket;
    Clock::time_point m_deadline;
};

}  // namespace platform
