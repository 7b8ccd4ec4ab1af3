#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/net/PageChannel.h"
#include "platform/net/TransferPool.h"

namespace platform {

/// Fetches one page and then its parts (stylesheets and pictures) for the page program, which has
/// no network. The parts share one allowance of count, bytes and time: a part that does not fit in
/// it, or that the program asks for twice, comes empty or from memory, so a subverted program
/// cannot make the game fetch more than a page could. Bytes count as they arrive, so once the parts
/// have brought all that they may, those still on their way are cut off and come empty too.
///
/// Every wait is cut short when the channel's socket has something to read, which is the program
/// speaking out of turn or the load being abandoned: then it throws `std::runtime_error`.
class PageFetcher {
public:
    using Clock = std::chrono::steady_clock;

    /// No transfer outlasts `deadline`.
    PageFetcher(int socket, Clock::time_point deadline);

    /// Fetches the page at the order's address and completes the order with it. False if the
    /// address leads to no HTML; a server's error page is a page like any other.
    bool fetchPage(PageOrder& order);

    /// Answers the program's requests until it sends its page, and returns that.
    engine::Page serve(PageChannel& program, const PageOrder& order);

private:
    void prefetch(const std::string& url);
    const std::string& part(const std::string& url);
    /// Does the transfers' work until the socket has something to read.
    void awaitSocket();
    /// Does the transfers' work; throws if the socket has something to read.
    void advance();
    /// Does the transfers' work, and ends the parts' once their bytes are spent. True if the socket
    /// has something to read.
    bool step();
    [[nodiscard]] std::chrono::milliseconds left(Clock::time_point end) const;

    int m_socket;
    Clock::time_point m_deadline;
    ByteAllowance m_partBytes;  ///< Before the pool, whose transfers draw on it.
    TransferPool m_pool;
    /// A part has no value while it is on its way.
    std::map<std::string, std::optional<std::string>> m_parts;
    Clock::time_point m_partsDeadline;
};

}  // namespace platform
