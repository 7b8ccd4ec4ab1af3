/*
 * Reads an HTTP/1 request from the bytes received so far, and writes the bytes of a reply. Nothing
 * is kept between calls of read: it judges the text from its beginning each time, and asks for
 * more, refuses with a status, or gives the complete request. It finds the end of the head, parses
 * the lines, settles the method and the body's length, and then decodes the path and fields.
 * Refusals that the head alone can justify come before any wait for the body.
 */
#include "desktop/server/HttpMessage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>

namespace desktop::http {
namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr std::string_view FORM_TYPE = "application/x-www-form-urlencoded";
constexpr int HEX = 16;
/// A percent sign and two hexadecimal digits.
constexpr std::size_t ESCAPE_LENGTH = 3;

/// The headers that mean something here, each of which a request may give once at the most.
constexpr std::array<std::string_view, 5> SINGLE_HEADERS{"content-length", "content-type", "expect",
                                                         "origin", "transfer-encoding"};

/// Names in lower case, each with its value, without the spaces around it.
using Headers = std::multimap<std::string, std::string_view, std::less<>>;

// The method, the target and the headers' values are views into the received bytes, so a Head must
// not outlive them. The headers' names are copies, as they are turned to lower case.
struct Head {
    std::string_view method;
    std::string_view target;
    Headers headers;
};

bool isTokenLetter(char letter) {
    return (letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'z') ||
           (letter >= 'A' && letter <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(letter) != std::string_view::npos;
}

/// A method or a header's name.
bool isToken(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, isTokenLetter);
}

/// What a request's target may hold: visible ASCII.
bool isVisible(char letter) { return letter > ' ' && letter < '\x7f'; }

/// What a header's value may hold: anything but control characters, though tabs are allowed.
bool isValueLetter(char letter) {
    // Where char is signed, bytes from 0x80 up are negative and would fall below the space; as
    // unsigned they pass, so UTF-8 is allowed in a value.
    const auto byte = static_cast<unsigned char>(letter);
    return byte == '\t' || (byte >= ' ' && byte != '\x7f');
}

// Changes ASCII letters alone, whatever the locale, so header names compare alike everywhere.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& letter : lower) {
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    }
    return lower;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Without this, a text of nothing but blanks would reach substr with a start past its end.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// The request line and the header lines, each of which ends in CRLF; nothing if any is malformed.
std::optional<Head> parseHead(std::string_view text) {
    Head head;
    const std::string_view requestLine = text.substr(0, text.find(LINE_END));
    const std::size_t methodEnd = requestLine.find(' ');
    if (methodEnd == std::string_view::npos) return std::nullopt;
    const std::size_t targetEnd = requestLine.find(' ', methodEnd + 1);
    if (targetEnd == std::string_view::npos) return std::nullopt;
    head.method = requestLine.substr(0, methodEnd);
    head.target = requestLine.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    // Takes all that follows the second space, so a stray space in the target spoils the version:
    // "GET /a b HTTP/1.1" leaves "b HTTP/1.1". Two spaces after the method leave an empty target,
    // which fails as well.
    const std::string_view version = requestLine.substr(targetEnd + 1);
    if (!isToken(head.method) || !head.target.starts_with('/') ||
        !std::ranges::all_of(head.target, isVisible) ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return std::nullopt;
    }

    // The text has to end in CRLF, or this step would go past its end. A request without headers
    // leaves nothing here, and the loop does not run.
    text.remove_prefix(requestLine.size() + LINE_END.size());
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find(LINE_END));
        text.remove_prefix(line.size() + LINE_END.size());
        // A line that begins with a space continues the last one, in an old form that we refuse:
        // such a name is no token.
        const std::size_t colon = line.find(':');
        // The name must touch its colon: in "Origin : x" the space makes it no token. An empty
        // line has no colon and is refused too.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) {
            return std::nullopt;
        }
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!std::ranges::all_of(value, isValueLetter)) return std::nullopt;
        head.headers.emplace(lowerCase(line.substr(0, colon)), value);
    }
    return head;
}

// The name must be given in lower case, as the keys are stored. A name that occurs twice would
// give just one of its values, so read first refuses repeats of the headers it looks up.
std::optional<std::string_view> header(const Headers& headers, std::string_view name) {
    const auto found = headers.find(name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

/// Undoes the percent escapes, and in a form also turns each plus into a space. Nothing if an
/// escape is malformed.
std::optional<std::string> decoded(std::string_view text, bool isForm) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            plain += isForm && text[at] == '+' ? ' ' : text[at];
            continue;
        }
        // The length left includes the percent sign, so both digits are known to exist before they
        // are read.
        if (text.size() - at < ESCAPE_LENGTH) return std::nullopt;
        const int high = hexValue(text[at + 1]);
        const int low = hexValue(text[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash.
        plain += static_cast<char>(high * HEX + low);
        // Steps over the two digits; the loop itself moves past the third character.
        at += ESCAPE_LENGTH - 1;
    }
    return plain;
}

/// The pairs of a query or a form's body.
std::optional<FormFields> formFields(std::string_view text) {
    FormFields fields;
    while (!text.empty()) {
        const std::string_view pair = text.substr(0, text.find('&'));
        // Takes the & along with the pair, except after the last one: "a=1&b=2" loses 4
        // characters, then 3.
        text.remove_prefix(std::min(pair.size() + 1, text.size()));
        if (pair.empty()) continue;
        // Looks for the = before decoding, so that an escaped one does not divide the pair.
        const std::size_t equals = pair.find('=');
        std::optional<std::string> name = decoded(pair.substr(0, equals), true);
        std::optional<std::string> value =
            decoded(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
        if (!name || !value) return std::nullopt;
        fields.emplace(std::move(*name), std::move(*value));
    }
    return fields;
}

Reading refused(HttpStatus status) {
    Reading reading;
    reading.stage = Reading::Stage::Refused;
    reading.refusal = status;
    return reading;
}

// There is no default case, so a compiler can warn when a new status has no phrase. The last
// return is for values outside the enumeration.
std::string_view reason(HttpStatus status) {
    switch (status) {
        case HttpStatus::Ok: return "OK";
        case HttpStatus::BadRequest: return "Bad Request";
        case HttpStatus::Forbidden: return "Forbidden";
        case HttpStatus::NotFound: return "Not Found";
        case HttpStatus::MethodNotAllowed: return "Method Not Allowed";
        case HttpStatus::LengthRequired: return "Length Required";
        case HttpStatus::TooLarge: return "Content Too Large";
        case HttpStatus::HeadTooLarge: return "Request Header Fields Too Large";
        case HttpStatus::ServerError: return "Internal Server Error";
    }
    return "Unknown";
}

}  // namespace

// Meant to be called with all the bytes of one connection so far, again whenever more arrive,
// until the result is complete or refused. The own origin is the one from which a browser's posts
// are accepted.
Reading read(std::string_view received, std::string_view ownOrigin) {
    const std::size_t headEnd = received.find(HEAD_END);
    if (headEnd == std::string_view::npos) {
        // An unfinished head that already fills the limit could end only beyond it, so there is no
        // point in waiting.
        return received.size() < MAX_HEAD_BYTES ? Reading{} : refused(HttpStatus::HeadTooLarge);
    }
    const std::size_t bodyStart = headEnd + HEAD_END.size();
    // The limit includes the blank line. A large piece can bring the end of the head and yet
    // exceed it, so this is tested as well.
    if (bodyStart > MAX_HEAD_BYTES) return refused(HttpStatus::HeadTooLarge);
    // Passes on the last header's CRLF but not the blank line's, as parseHead needs each line
    // ended and would refuse an empty one.
    const std::optional<Head> head = parseHead(received.substr(0, headEnd + LINE_END.size()));
    // Two lengths or two origins would leave it open which one counts, so a repeat is refused
    // rather than settled by order.
    if (!head || std::ranges::any_of(SINGLE_HEADERS, [&head](std::string_view name) {
            return head->headers.count(name) > 1;
        })) {
        return refused(HttpStatus::BadRequest);
    }
    const auto given = [&head](std::string_view name) { return header(head->headers, name); };

    const bool isPost = head->method == "POST";
    if (!isPost && head->method != "GET" && head->method != "HEAD") {
        return refused(HttpStatus::MethodNotAllowed);
    }
    // Only a stated length tells where a body ends.
    const std::optional<std::string_view> lengthText = given("content-length");
    // Chunked bodies are not read, so a transfer encoding is refused for any method. A GET or HEAD
    // without a length is taken to have no body.
    if (given("transfer-encoding") || (isPost && !lengthText)) {
        return refused(HttpStatus::LengthRequired);
    }
    std::size_t length = 0;
    if (lengthText) {
        const char* end = lengthText->data() + lengthText->size();
        // Reads digits up to the first other character. "12a" stops before the end, and "-1", "+5"
        // or an empty value yields no number; all of these are bad requests.
        const auto [stop, error] = std::from_chars(lengthText->data(), end, length);
        // Digits beyond what size_t holds still state a length, merely too large a one, so they
        // get the same answer as a length over the limit.
        if (error == std::errc::result_out_of_range) return refused(HttpStatus::TooLarge);
        if (error != std::errc() || stop != end) return refused(HttpStatus::BadRequest);
    }
    if (length > MAX_BODY_BYTES) return refused(HttpStatus::TooLarge);
    if (isPost) {
        // A browser names the page that posts; the game's own client names none.
        const std::optional<std::string_view> origin = given("origin");
        if (origin && *origin != ownOrigin) return refused(HttpStatus::Forbidden);
        const std::optional<std::string_view> type = given("content-type");
        // Drops parameters after a semicolon and ignores case, so
        // "Application/X-WWW-Form-Urlencoded; charset=UTF-8" is accepted. Without a semicolon,
        // find gives npos and the whole value is compared.
        if (!type || lowerCase(trimmed(type->substr(0, type->find(';')))) != FORM_TYPE) {
            return refused(HttpStatus::BadRequest);
        }
    }

    // The body starts within the received bytes, so the subtraction cannot wrap around. A GET that
    // states a length is waited for too, though its body is not used.
    if (received.size() - bodyStart < length) {
        Reading waiting;
        const std::optional<std::string_view> expectation = given("expect");
        // Such a client holds its body back until it is told to go on, so the caller has to learn
        // of it. Once the body is all here, the question no longer arises.
        waiting.awaitsContinue = expectation && lowerCase(*expectation) == "100-continue";
        return waiting;
    }
    // The target is divided before it is decoded, so an escaped question mark stays in the path:
    // "/a%3Fb?x=1" has the path "/a?b" and the field x. Without a query, npos makes the path the
    // whole target.
    const std::size_t queryStart = head->target.find('?');
    const std::optional<std::string> path = decoded(head->target.substr(0, queryStart), false);
    // A post's fields come from its body alone, and its query is ignored. Bytes after the stated
    // length are left out.
    const std::optional<FormFields> fields =
        formFields(isPost                                 ? received.substr(bodyStart, length)
                   : queryStart == std::string_view::npos ? std::string_view()
                                                          : head->target.substr(queryStart + 1));
    if (!path || !fields) return refused(HttpStatus::BadRequest);

    Reading complete;
    complete.stage = Reading::Stage::Complete;
    complete.request = {isPost, *path, *fields};
    // HEAD is otherwise handled as a GET; the flag lets the caller leave the body out of the
    // reply.
    complete.isHead = head->method == "HEAD";
    return complete;
}

// Without the body, the length in the head is still the body's real size, as an answer to HEAD
// should state. The content type goes in as it is, so it must hold no line break.
std::string replyBytes(const WebReply& reply, bool withBody) {
    std::string bytes = "HTTP/1.1 " + std::to_string(static_cast<int>(reply.status)) + " ";
    bytes.append(reason(reply.status))
        .append("\r\nContent-Type: ")
        .append(reply.contentType)
        .append("\r\nContent-Length: ")
        .append(std::to_string(reply.body.size()))
        .append("\r\nConnection: close\r\n\r\n");
    if (withBody) bytes += reply.body;
    return bytes;
}

}  // namespace desktop::http
