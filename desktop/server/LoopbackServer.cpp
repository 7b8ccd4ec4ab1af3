#include "desktop/server/LoopbackServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/server/FormCoding.h"
#include "engine/Log.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* ADDRESS = "127.0.0.1";
/// The names that a visitor may know the server by, with its port.
constexpr std::array<std::string_view, 2> OWN_NAMES{ADDRESS, "localhost"};
constexpr std::string_view SCHEME = "http://";
constexpr std::string_view FORM_TYPE = "application/x-www-form-urlencoded";
/// The headers that mean something here, each of which a request may give once at the most.
constexpr std::array<std::string_view, 7> SINGLE_HEADERS{
    "content-length", "content-type",     "expect", "host", LoopbackServer::SECRET_HEADER,
    "origin",         "transfer-encoding"};
/// 256 bits: beyond guessing, however many posts are tried.
constexpr int SECRET_BYTES = 32;
/// Descriptors left to the rest of the game beside the visitors' connections.
constexpr rlim_t OTHER_DESCRIPTORS = 256;

/// What a request's target may hold: visible ASCII.
bool isVisible(char letter) { return letter > ' ' && letter < '\x7f'; }

/// What a header's value may hold: anything but control characters, though tabs are allowed.
bool isValueLetter(char letter) {
    const auto byte = static_cast<unsigned char>(letter);
    return byte == '\t' || (byte >= ' ' && byte != '\x7f');
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& letter : lower) {
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    }
    return lower;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// A request's headers, names in lower case, in the order given.
using Headers = std::multimap<std::string, std::string, std::less<>>;

Headers headersOf(MHD_Connection* connection) {
    Headers headers;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* into, MHD_ValueKind /*kind*/, const char* name, const char* value) {
            static_cast<Headers*>(into)->emplace(lowerCase(name), value != nullptr ? value : "");
            return MHD_YES;
        },
        &headers);
    return headers;
}

std::optional<std::string_view> header(const Headers& headers, std::string_view name) {
    const auto found = headers.find(name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

/// A request's target, in the origin form "/path?query" or in the absolute form, which names the
/// server too: "http://name/path?query".
struct Target {
    std::optional<std::string_view> authority;
    /// From the path on, which the absolute form may leave out.
    std::string_view rest;
};

std::optional<Target> split(std::string_view target) {
    if (lowerCase(target.substr(0, SCHEME.size())) == SCHEME) {
        target.remove_prefix(SCHEME.size());
        const std::size_t end = std::min(target.find_first_of("/?"), target.size());
        return Target{target.substr(0, end), target.substr(end)};
    }
    if (!target.starts_with('/')) return std::nullopt;
    return Target{std::nullopt, target};
}

WebReply refusalReply(HttpStatus status) { return {status, "text/plain", "Refused.\n"}; }

/// Random bytes from the system's source, in hexadecimal.
std::string newSecret() {
    std::array<unsigned char, SECRET_BYTES> bytes{};
    std::array<char, 2 * SECRET_BYTES + 1> text{};
    if (RAND_bytes(bytes.data(), SECRET_BYTES) != 1 ||
        OPENSSL_buf2hexstr_ex(text.data(), text.size(), nullptr, bytes.data(), SECRET_BYTES,
                              '\0') != 1) {
        throw std::runtime_error("cannot make a secret for the local score server");
    }
    return text.data();
}

/// As many connections as the server holds, if the system lets the game have the descriptors for
/// them; otherwise as many as fit beside what the rest of the game may open.
unsigned visitLimit() {
    constexpr rlim_t WANTED = LoopbackServer::MAX_VISITS + OTHER_DESCRIPTORS;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return LoopbackServer::MAX_VISITS;
    if (limit.rlim_cur < WANTED) {
        limit.rlim_cur = std::min(WANTED, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur >= WANTED) return LoopbackServer::MAX_VISITS;
    return static_cast<unsigned>(limit.rlim_cur / 2);
}

}  // namespace

class LoopbackServer::Listener {
public:
    explicit Listener(LoopbackServer::Handler handler)
        : m_handler(std::move(handler)), m_secret(newSecret()) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = 0;
        inet_pton(AF_INET, ADDRESS, &address.sin_addr);
        // Unless told, the library asks for SO_REUSEADDR; told so, for neither that nor
        // SO_REUSEPORT, so that no other socket can share the port.
        constexpr unsigned SHARED = 0;
        // On a busy machine, the library's epoll loop can go to sleep while a request waits
        // unread, and wake only when something else happens, too late for the visitor. Its
        // poll() loop does not.
        m_daemon = MHD_start_daemon(
            MHD_USE_POLL_INTERNAL_THREAD, 0, nullptr, nullptr, &Listener::onRequest, this,
            MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
            MHD_OPTION_LISTENING_ADDRESS_REUSE, SHARED, MHD_OPTION_CONNECTION_LIMIT, visitLimit(),
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, MAX_HEAD_BYTES, MHD_OPTION_NOTIFY_CONNECTION,
            &Listener::onConnection, this, MHD_OPTION_URI_LOG_CALLBACK, &Listener::onTarget, this,
            MHD_OPTION_NOTIFY_COMPLETED, &Listener::onCompleted, this, MHD_OPTION_END);
        if (m_daemon == nullptr) {
            throw std::runtime_error("cannot open a port for the local score server");
        }
        m_port = portOf(m_daemon);
        m_clock = std::jthread([this](const std::stop_token& stop) { cutLateVisits(stop); });
    }

    ~Listener() {
        // It closes every connection, and waits only for an answer that is being written.
        MHD_stop_daemon(m_daemon);
    }

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    [[nodiscard]] std::string origin() const {
        return std::string(SCHEME) + ADDRESS + ":" + std::to_string(m_port);
    }

    [[nodiscard]] const std::string& secret() const { return m_secret; }

private:
    /// What a request has brought so far.
    struct Request {
        std::string target;
        std::string body;
        bool begun = false;
        /// Sent once the request is whole, unless its body would have to be read first.
        std::optional<HttpStatus> refused;
    };

    /// One connection, which may carry one request after another.
    struct Visit {
        int socket;
        Clock::time_point deadline;
        /// Shut, and waiting for the library to notice.
        bool cut = false;
        /// Only the server's own thread touches it.
        Request request;
    };

    static int portOf(MHD_Daemon* daemon) {
        const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_LISTEN_FD);
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (info == nullptr ||
            getsockname(info->listen_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            MHD_stop_daemon(daemon);
            throw std::runtime_error("cannot learn the local score server's port");
        }
        return ntohs(address.sin_port);
    }

    static Visit& visitOf(MHD_Connection* connection) {
        return *static_cast<Visit*>(
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)
                ->socket_context);
    }

    static void onConnection(void* self, MHD_Connection* connection, void** context,
                             MHD_ConnectionNotificationCode event) {
        auto& listener = *static_cast<Listener*>(self);
        const std::scoped_lock lock(listener.m_mutex);
        if (event == MHD_CONNECTION_NOTIFY_STARTED) {
            const int socket =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            *context =
                &listener.m_visits
                     .try_emplace(connection, Visit{socket, Clock::now() + VISIT_TIME, false, {}})
                     .first->second;
        } else {
            // Before the library closes the socket, so that the clock never shuts another's.
            listener.m_visits.erase(connection);
        }
    }

    /// The first that the library tells of a request: its target, as it was sent.
    static void* onTarget(void* /*self*/, const char* target, MHD_Connection* connection) {
        Visit& visit = visitOf(connection);
        visit.request = Request{target, {}, false, std::nullopt};
        return &visit;
    }

    static void onCompleted(void* self, MHD_Connection* /*connection*/, void** context,
                            MHD_RequestTerminationCode /*how*/) {
        // The next request on the connection has a time of its own.
        if (*context != nullptr) {
            static_cast<Listener*>(self)->renew(*static_cast<Visit*>(*context));
        }
    }

    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* /*url*/,
                                const char* method, const char* version, const char* body,
                                std::size_t* bodySize, void** context) {
        auto& listener = *static_cast<Listener*>(self);
        Visit& visit = *static_cast<Visit*>(*context);
        Request& request = visit.request;
        if (!request.begun) {
            request.begun = true;
            const Headers headers = headersOf(connection);
            request.refused = listener.refusal(headers, method, version, request.target);
            // Refused before its body, which is not read; after which the connection ends.
            const bool hasBody = header(headers, "transfer-encoding") ||
                                 header(headers, "content-length").value_or("0") != "0";
            if (request.refused && hasBody) {
                return listener.send(connection, visit, refusalReply(*request.refused));
            }
            return MHD_YES;
        }
        if (request.refused) {
            return listener.send(connection, visit, refusalReply(*request.refused));
        }
        if (*bodySize > 0) {
            // The stated length, which is bounded, is all that the library passes on.
            request.body.append(body, *bodySize);
            *bodySize = 0;
            return MHD_YES;
        }
        return listener.send(
            connection, visit,
            listener.answer(std::string_view(method) == MHD_HTTP_METHOD_POST, request));
    }

    /// Whether the name is one of ours, with our port.
    [[nodiscard]] bool isOwn(std::string_view authority) const {
        const std::string lower = lowerCase(authority);
        const std::string port = ":" + std::to_string(m_port);
        return std::ranges::any_of(
            OWN_NAMES, [&](std::string_view name) { return lower == std::string(name) + port; });
    }

    /// The one place where a request's name for the server is checked. In the absolute form, the
    /// target names the server in place of `Host`, which every version but HTTP/1.0 needs all the
    /// same: the library reads any later HTTP/1.x as HTTP/1.1.
    [[nodiscard]] std::optional<HttpStatus> misnamed(const Headers& headers,
                                                     std::string_view version,
                                                     std::string_view target) const {
        const std::size_t hosts = headers.count("host");
        if (hosts > 1 || (hosts == 0 && version != MHD_HTTP_VERSION_1_0)) {
            return HttpStatus::BadRequest;
        }
        const std::optional<Target> parts = split(target);
        if (!parts || !std::ranges::all_of(target, isVisible)) return HttpStatus::BadRequest;
        const std::optional<std::string_view> name =
            parts->authority ? parts->authority : header(headers, "host");
        if (name && !isOwn(*name)) return HttpStatus::Misdirected;
        return std::nullopt;
    }

    /// Whether the request carries the secret. It takes as long whatever it carries, so that the
    /// secret cannot be found a byte at a time by timing the answers.
    [[nodiscard]] bool hasSecret(const Headers& headers) const {
        const std::optional<std::string_view> given = header(headers, SECRET_HEADER);
        return given && given->size() == m_secret.size() &&
               CRYPTO_memcmp(given->data(), m_secret.data(), m_secret.size()) == 0;
    }

    /// Why the head of a request is refused before any body is read, if it is.
    [[nodiscard]] std::optional<HttpStatus> refusal(const Headers& headers, std::string_view method,
                                                    std::string_view version,
                                                    std::string_view target) const {
        if (std::ranges::any_of(SINGLE_HEADERS,
                                [&](std::string_view name) { return headers.count(name) > 1; }) ||
            !std::ranges::all_of(headers, [](const auto& field) {
                return std::ranges::all_of(field.second, isValueLetter);
            })) {
            return HttpStatus::BadRequest;
        }
        if (const std::optional<HttpStatus> status = misnamed(headers, version, target)) {
            return status;
        }
        const bool isPost = method == MHD_HTTP_METHOD_POST;
        if (!isPost && method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD) {
            return HttpStatus::MethodNotAllowed;
        }
        // Only a stated length tells where a body ends.
        const std::optional<std::string_view> lengthText = header(headers, "content-length");
        if (header(headers, "transfer-encoding") || (isPost && !lengthText)) {
            return HttpStatus::LengthRequired;
        }
        if (lengthText) {
            std::size_t length = 0;
            const char* end = lengthText->data() + lengthText->size();
            const auto [stop, error] = std::from_chars(lengthText->data(), end, length);
            if (error == std::errc::result_out_of_range) return HttpStatus::TooLarge;
            if (error != std::errc() || stop != end) return HttpStatus::BadRequest;
            if (length > MAX_BODY_BYTES) return HttpStatus::TooLarge;
        }
        if (isPost) {
            if (!hasSecret(headers)) return HttpStatus::Forbidden;
            // A browser names the page that posts; the game's own client names none.
            const std::optional<std::string_view> origin = header(headers, "origin");
            if (origin && !(origin->starts_with(SCHEME) && isOwn(origin->substr(SCHEME.size())))) {
                return HttpStatus::Forbidden;
            }
            const std::optional<std::string_view> type = header(headers, "content-type");
            if (!type || lowerCase(trimmed(type->substr(0, type->find(';')))) != FORM_TYPE) {
                return HttpStatus::BadRequest;
            }
        }
        return std::nullopt;
    }

    WebReply answer(bool isPost, const Request& request) {
        const std::optional<Target> parts = split(request.target);
        if (!parts) return refusalReply(HttpStatus::BadRequest);
        const std::string_view target = parts->rest;
        const std::size_t queryStart = target.find('?');
        std::optional<std::string> path = form::decoded(target.substr(0, queryStart), false);
        const std::optional<FormFields> fields =
            form::fields(isPost                                 ? request.body
                         : queryStart == std::string_view::npos ? std::string_view()
                                                                : target.substr(queryStart + 1));
        if (!path || !fields) return refusalReply(HttpStatus::BadRequest);
        if (path->empty()) path = "/";
        try {
            return m_handler({isPost, std::move(*path), *fields});
        } catch (const std::exception& error) {
            engine::logError("the local server failed to answer: %s", error.what());
            return refusalReply(HttpStatus::ServerError);
        }
    }

    MHD_Result send(MHD_Connection* connection, Visit& visit, WebReply reply) {
        auto body = std::make_unique<std::string>(std::move(reply.body));
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            body->size(), body->data(), [](void* text) { delete static_cast<std::string*>(text); },
            body.get());
        if (response == nullptr) return MHD_NO;
        static_cast<void>(body.release());
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        // The reply has a time of its own, however long the answer took to find.
        renew(visit);
        return queued;
    }

    void renew(Visit& visit) {
        const std::scoped_lock lock(m_mutex);
        visit.deadline = Clock::now() + VISIT_TIME;
    }

    /// The library's own time-out counts only a silence, which a byte now and then ends; so the
    /// deadline of a whole request has a clock of its own. Shutting a socket makes the library
    /// close the connection at once.
    void cutLateVisits(const std::stop_token& stop) {
        std::unique_lock lock(m_mutex);
        while (!stop.stop_requested()) {
            const Clock::time_point now = Clock::now();
            // A deadline set later is later than this one.
            Clock::time_point wakeAt = now + VISIT_TIME;
            for (auto& [connection, visit] : m_visits) {
                if (visit.cut) continue;
                if (visit.deadline <= now) {
                    shutdown(visit.socket, SHUT_RDWR);
                    visit.cut = true;
                } else {
                    wakeAt = std::min(wakeAt, visit.deadline);
                }
            }
            m_clockWakes.wait_until(lock, stop, wakeAt, [] { return false; });
        }
    }

    LoopbackServer::Handler m_handler;
    std::string m_secret;
    std::mutex m_mutex;
    std::condition_variable_any m_clockWakes;
    std::map<const MHD_Connection*, Visit> m_visits;
    MHD_Daemon* m_daemon = nullptr;
    int m_port = 0;
    std::jthread m_clock;
};

LoopbackServer::LoopbackServer(Handler handler)
    : m_listener(std::make_unique<Listener>(std::move(handler))) {}

LoopbackServer::~LoopbackServer() = default;

std::string LoopbackServer::root() const { return m_listener->origin(); }

const std::string& LoopbackServer::secret() const { return m_listener->secret(); }

}  // namespace desktop
