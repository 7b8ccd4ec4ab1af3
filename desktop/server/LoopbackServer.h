#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/server/WebRequest.h"

namespace desktop {

/// Speaks HTTP on a free port of 127.0.0.1, and answers only to that address or to `localhost` with
/// that port. It refuses by itself whatever is neither a plain GET or HEAD nor the post of a small
/// form, and any post that lacks its secret or comes from another site's page.
class LoopbackServer {
public:
    /// Called on the server's own thread, one request at a time.
    using Handler = std::function<WebReply(const WebRequest&)>;

    /// The most that a request line and its headers may take.
    static constexpr std::size_t MAX_HEAD_BYTES = 8192;
    static constexpr std::size_t MAX_BODY_BYTES = 4096;
    /// All the time that a visitor has for a request, from the moment it connects or its last
    /// reply was sent, and then again to take the reply. Whoever is slower is cut off, however
    /// steadily it trickles.
    static constexpr std::chrono::seconds VISIT_TIME{5};
    /// Beyond this many open connections, new ones wait for room.
    static constexpr unsigned MAX_VISITS = 2048;
    /// The header that must carry the secret in each post. Any user of the machine can reach the
    /// port, but only whoever made the server knows the secret.
    static constexpr std::string_view SECRET_HEADER = "morvel-secret";

    /// Throws `std::runtime_error` if no port can be had.
    explicit LoopbackServer(Handler handler);

    /// Hangs up on every visitor at once.
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] std::string root() const;

    /// Made at random for each server, and kept in its memory alone.
    [[nodiscard]] const std::string& secret() const;

private:
    class Listener;

    std::unique_ptr<Listener> m_listener;
};

}  // namespace desktop
