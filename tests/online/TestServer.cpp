#include "tests/online/TestServer.h"

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/online/Waiting.h"

namespace online {
namespace {

constexpr std::size_t SEND_PIECE = 64 << 10;
/// How often it looks at what a visitor has read.
constexpr auto GLANCE = std::chrono::microseconds(100);

/// False once the other end has hung up.
bool readMore(int socket, std::string& text) {
    std::array<char, 4096> buffer{};
    const ssize_t length = recv(socket, buffer.data(), buffer.size(), 0);
    if (length > 0) text.append(buffer.data(), length);
    return length > 0;
}

bool isWhole(const std::string& request) {
    const std::string blankLine = "\r\n\r\n";
    const std::string lengthHeader = "Content-Length: ";
    const std::size_t headEnd = request.find(blankLine);
    const std::size_t header = request.find(lengthHeader);
    if (headEnd == std::string::npos) return false;
    return header == std::string::npos ||
           request.size() - headEnd - blankLine.size() >=
               std::stoul(request.substr(header + lengthHeader.size()));
}

bool isBoundTo(int descriptor, const sockaddr_in& address) {
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    return getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &size) == 0 &&
           bound.sin_family == AF_INET && bound.sin_port == address.sin_port &&
           bound.sin_addr.s_addr == address.sin_addr.s_addr;
}

/// The visitor's end of a connection that the server accepted, where that is a socket of this
/// process, so that what the visitor has read from it can be seen.
class VisitorsEnd {
public:
    explicit VisitorsEnd(int socket) : m_socket(socket) {
        socklen_t size = sizeof m_address;
        if (getpeername(socket, reinterpret_cast<sockaddr*>(&m_address), &size) != 0) return;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const int descriptor = std::atoi(entry.path().filename().c_str());
            if (descriptor != socket && isBoundTo(descriptor, m_address)) m_descriptor = descriptor;
        }
    }

    [[nodiscard]] bool found() const { return m_descriptor >= 0; }

    /// Waits until the visitor has read the first `sent` bytes, or has hung up, and returns how
    /// many it has read: all of them, or at least as many as it was last seen to have read.
    [[nodiscard]] std::size_t awaitReading(std::size_t sent) const {
        std::size_t read = 0;
        while (const std::optional<std::size_t> now = readSoFar()) {
            read = std::max(read, *now);
            if (read >= sent) return read;
            std::this_thread::sleep_for(GLANCE);
        }
        // Its socket is closed, and the hang-up may still be on its way.
        while (hangUp() == 0) std::this_thread::sleep_for(GLANCE);
        return closedHavingReadAll() ? sent : read;
    }

private:
    /// What the server's end knows of a hang-up: POLLRDHUP alone once the visitor has ended the
    /// connection, POLLHUP or POLLERR besides once it has been reset or the server is stopping.
    [[nodiscard]] short hangUp() const {
        pollfd end{.fd = m_socket, .events = POLLRDHUP, .revents = 0};
        return poll(&end, 1, 0) == 1 ? end.revents : 0;
    }

    /// What the visitor's socket has received less what waits in it unread; nothing once it has
    /// been closed, or the server is stopping.
    [[nodiscard]] std::optional<std::size_t> readSoFar() const {
        tcp_info info{};
        socklen_t size = sizeof info;
        int unread = 0;
        // The descriptor is looked at again, in case its socket has been closed and it reused.
        if (hangUp() != 0 || !isBoundTo(m_descriptor, m_address) ||
            getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
            ioctl(m_descriptor, FIONREAD, &unread) != 0 || !isBoundTo(m_descriptor, m_address)) {
            return std::nullopt;
        }
        // What arrives between the two looks makes this too small, never too large.
        return info.tcpi_bytes_received - std::min<std::size_t>(unread, info.tcpi_bytes_received);
    }

    /// Whether the visitor closed its socket with nothing unread in it, or the system would have
    /// reset the connection and not ended it, and after the system had taken all that the server
    /// sent, since it takes nothing for a closed socket.
    [[nodiscard]] bool closedHavingReadAll() const {
        int unacknowledged = -1;
        return hangUp() == POLLRDHUP && ioctl(m_socket, TIOCOUTQ, &unacknowledged) == 0 &&
               unacknowledged == 0 && hangUp() == POLLRDHUP;
    }

    int m_socket;
    sockaddr_in m_address{};
    int m_descriptor = -1;
};

}  // namespace

TestServer::TestServer(Replies replies)
    : TestServer([this, replies = std::move(replies)](int socket) { answer(socket, replies); }) {}

TestServer::TestServer(Conversation conversation)
    : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* general = reinterpret_cast<sockaddr*>(&address);
    if (bind(m_socket, general, size) != 0 || listen(m_socket, SOMAXCONN) != 0 ||
        getsockname(m_socket, general, &size) != 0) {
        throw std::runtime_error("cannot open a port");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::jthread([this, talk = std::move(conversation)](const std::stop_token& stop) {
        acceptAll(stop, talk);
    });
}

TestServer::~TestServer() {
    m_thread.request_stop();
    shutdown(m_socket, SHUT_RDWR);
    m_thread.join();
    close(m_socket);
}

std::string TestServer::url(const std::string& path, const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string TestServer::awaitRequest(const std::string& path) {
    std::unique_lock lock(m_mutex);
    m_requested.wait_for(lock, PATIENCE, [&] { return m_requests.contains(path); });
    return m_requests.at(path);
}

std::vector<std::string> TestServer::targets() {
    const std::lock_guard lock(m_mutex);
    return m_targets;
}

void TestServer::acceptAll(const std::stop_token& stop, const Conversation& conversation) const {
    std::vector<std::jthread> visits;
    for (int visitor = 0; (visitor = accept(m_socket, nullptr, nullptr)) >= 0;) {
        visits.emplace_back([&, visitor] {
            {
                const std::stop_callback hangUp(stop, [visitor] { shutdown(visitor, SHUT_RDWR); });
                conversation(visitor);
            }
            close(visitor);
        });
    }
}

void TestServer::answer(int socket, const Replies& replies) {
    std::string request;
    while (!isWhole(request)) {
        if (!readMore(socket, request)) return;
    }
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find_first_of(" ?", start) - start);
    {
        const std::lock_guard lock(m_mutex);
        m_requests[path] = request;
        m_targets.push_back(request.substr(start, request.find(' ', start) - start));
    }
    m_requested.notify_all();

    if (const auto found = replies.find(path); found != replies.end()) {
        const std::string& bytes = found->second;
        const VisitorsEnd visitor(socket);
        // So that the end of a piece waits for no acknowledgement of its beginning.
        const int yes = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::size_t read = 0;
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t moved = send(socket, bytes.data() + at,
                                       std::min(bytes.size() - at, SEND_PIECE), MSG_NOSIGNAL);
            if (moved <= 0) break;
            at += moved;
            if (!visitor.found()) continue;
            read = visitor.awaitReading(at);
            if (read < at) break;
        }
        m_taken += read;
    } else {
        while (readMore(socket, request)) continue;
    }
}

std::string reply(const std::string& body, const std::string& type, int status) {
    return "HTTP/1.1 " + std::to_string(status) +
           " Status\r\nConnection: close\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string redirect(const std::string& url) {
    return "HTTP/1.1 302 Found\r\nConnection: close\r\nContent-Length: 0\r\nLocation: " + url +
           "\r\n\r\n";
}

void speakSelfSignedTls(int socket) {
    std::signal(SIGPIPE, SIG_IGN);  // OpenSSL may write to a client that has gone.
    const std::shared_ptr<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                        EVP_PKEY_free);
    // Sound in its name and its dates, so that only the lack of trust can fail it.
    const std::shared_ptr<X509> certificate(X509_new(), X509_free);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), std::chrono::seconds(NEVER).count());
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), nullptr);

    const std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    SSL_CTX_use_certificate(context.get(), certificate.get());
    SSL_CTX_use_PrivateKey(context.get(), key.get());
    const std::shared_ptr<SSL> tls(SSL_new(context.get()), SSL_free);
    SSL_set_fd(tls.get(), socket);
    std::array<char, 4096> request{};
    if (SSL_accept(tls.get()) != 1 || SSL_read(tls.get(), request.data(), request.size()) <= 0) {
        return;
    }
    const std::string answer = reply("trust me");
    SSL_write(tls.get(), answer.data(), static_cast<int>(answer.size()));
}

}  // namespace online
