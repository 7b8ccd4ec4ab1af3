#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "desktop/server/WebRequest.h"

/// HTTP/1.1 as the local server speaks it: one request on each connection, read strictly, and one
/// reply, after which the server hangs up.
namespace desktop::http {

/// The most that a request line and its headers may take, with the blank line after them.
constexpr std::size_t MAX_HEAD_BYTES = 8192;
constexpr std::size_t MAX_BODY_BYTES = 4096;

/// The word that a visitor who sends `Expect: 100-continue` waits for before it sends its body.
constexpr std::string_view CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

/// What the bytes received on a connection so far amount to.
struct Reading {
    enum class Stage { Incomplete, Complete, Refused };

    Stage stage = Stage::Incomplete;
    /// With `Incomplete`: the head is whole, and the visitor waits for `CONTINUE`.
    bool awaitsContinue = false;
    /// With `Refused`.
    HttpStatus refusal = HttpStatus::BadRequest;
    /// With `Complete`.
    WebRequest request;
    /// With `Complete`: the reply goes without its body.
    bool isHead = false;
};

/// Reads the start of a connection. Only a GET or HEAD, or the post of a small form that either
/// comes from `ownOrigin` or does not say where it comes from, is `Complete`. Bytes after the
/// request are ignored.
Reading read(std::string_view received, std::string_view ownOrigin);

/// The whole reply, which also says that the connection ends with it.
std::string replyBytes(const WebReply& reply, bool withBody);

}  // namespace desktop::http
