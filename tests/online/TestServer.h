#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace online {

/// A real server on loopback that sends exactly the bytes it is given, sound or not.
class TestServer {
public:
    /// The bytes to send for each path before hanging up. Any other path is never answered.
    using Replies = std::map<std::string, std::string>;
    using Conversation = std::function<void(int socket)>;

    explicit TestServer(Replies replies = {});
    explicit TestServer(Conversation conversation);
    ~TestServer();

    [[nodiscard]] std::string url(const std::string& path, const char* scheme = "http") const;

    /// Waits for a request for the path, and returns its head and body.
    std::string awaitRequest(const std::string& path);
    /// The path and query of each request so far, in the order asked.
    std::vector<std::string> targets();
    /// The bytes of its answers so far that visitors in this process have read from their
    /// sockets, less at most a piece of 64 KiB for each that hung up before the end of its answer.
    /// Such a visitor is handed the next piece only once it has read the last, so the system
    /// never holds much of an answer for it unread. Visitors in other processes are handed their
    /// answers at once, and not counted.
    [[nodiscard]] std::size_t taken() const { return m_taken; }

private:
    void acceptAll(const std::stop_token& stop, const Conversation& conversation) const;
    void answer(int socket, const Replies& replies);

    int m_socket = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_requested;
    std::map<std::string, std::string> m_requests;
    std::vector<std::string> m_targets;
    std::atomic<std::size_t> m_taken = 0;
    std::jthread m_thread;
};

/// A well-formed answer.
std::string reply(const std::string& body, const std::string& type = "text/html", int status = 200);
std::string redirect(const std::string& url);

/// Shakes hands with a certificate that nobody has vouched for, then answers soundly.
void speakSelfSignedTls(int socket);

}  // namespace online
