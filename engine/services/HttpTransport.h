#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
    enum class Type { Get, Post };

    Type type = Type::Get;
    std::string url;
    std::string body;  ///< Form-encoded.
    std::string tag;   ///< The sender's own name for the request; never sent.
    /// Lines "name: value" besides those of the transport, for the request's own address alone:
    /// a request with any follows no redirect.
    std::vector<std::string> headers{};
};

struct HttpResponse {
    HttpRequest request;
    bool succeeded = false;  ///< A whole answer arrived, whatever its status.
    long status = 0;
    std::string body;
    std::string error;  ///< Why the transfer failed; never holds the address or the body.
};

/// Carries requests over the network.
class HttpTransport {
public:
    using Done = std::function<void(HttpResponse)>;

    /// Abandons the transfers under way at once; their `done` is not called.
    virtual ~HttpTransport() = default;

    /// Returns at once. `done` is called once, on any thread.
    virtual void send(HttpRequest request, Done done) = 0;
};

}  // namespace engine
