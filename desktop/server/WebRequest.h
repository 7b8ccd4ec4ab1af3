#pragma once

#include <map>
#include <string>

namespace desktop {

enum class HttpStatus {
    Ok = 200,
    BadRequest = 400,
    Forbidden = 403,
    NotFound = 404,
    MethodNotAllowed = 405,
    LengthRequired = 411,
    TooLarge = 413,
    /// Meant for another server, whatever name led the visitor here.
    Misdirected = 421,
    HeadTooLarge = 431,
    ServerError = 500,
};

/// Names and values, already decoded.
using FormFields = std::multimap<std::string, std::string>;

struct WebRequest {
    bool isPost = false;
    std::string path;
    FormFields fields;  ///< The body of a post, otherwise the query.
};

struct WebReply {
    HttpStatus status = HttpStatus::Ok;
    std::string contentType;
    std::string body;
};

}  // namespace desktop
