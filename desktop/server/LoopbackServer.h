#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/server/WebRequest.h"

namespace desktop {

/// Speaks HTTP on a free port of 127.0.0.1. It refuses by itself whatever is neither a plain GET
/// nor the post of a small form, and the posts of other sites' pages.
class LoopbackServer {
public:
    /// Called on the server's own thread, one request at a time.
    using Handler = std::function<WebReply(const WebRequest&)>;

    /// Throws `std::runtime_error` if no port can be had.
    explicit LoopbackServer(Handler handler);

    /// Hangs up on every visitor at once.
    ~LoopbackServer();

    [[nodiscard]] std::string root() const;

private:
    class Listener;

    std::unique_ptr<Listener> m_listener;
};

}  // namespace desktop
