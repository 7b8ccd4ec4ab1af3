#include "tests/online/TestServer.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <stdexcept>
#include <vector>

#include "tests/online/Waiting.h"

namespace online {
namespace {

constexpr int SEND_PIECE = 64 << 10;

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
    // Its visitors' sockets take this on, so that what it counts as sent is little more than what
    // they have been given.
    setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &SEND_PIECE, sizeof SEND_PIECE);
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
        // A piece at a time, so that what a client that hangs up has spared it is counted.
        const std::string& bytes = found->second;
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t moved =
                send(socket, bytes.data() + at,
                     std::min<std::size_t>(bytes.size() - at, SEND_PIECE), MSG_NOSIGNAL);
            if (moved <= 0) break;
            at += moved;
            m_sent += moved;
        }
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
