#include "desktop/server/LoopbackServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/server/HttpMessage.h"
#include "engine/Log.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* HOST = "127.0.0.1";
/// All the time that a visitor has to send its request, from the moment it connects, and then to
/// take the reply: whoever is slower is cut off, however steadily it trickles.
constexpr auto VISIT_TIME = std::chrono::seconds(5);
/// Beyond this many open connections, a new one pushes out the one whose time is nearest its end.
constexpr std::size_t MAX_VISITS = 64;
/// How long to leave new connections waiting when the system has no room for another.
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(100);
constexpr std::size_t READ_BYTES = 4096;

/// A file descriptor, closed with the object.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_descriptor >= 0) close(m_descriptor);
    }

    [[nodiscard]] int get() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};

/// True if the call should simply be made again later.
bool isPassing(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

WebReply refusal(HttpStatus status) { return {status, "text/plain", "Refused.\n"}; }

/// A socket that listens on a free port of the host, which no other program can share: it sets
/// neither SO_REUSEADDR nor SO_REUSEPORT.
Descriptor listeningSocket() {
    Descriptor listening(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    inet_pton(AF_INET, HOST, &address.sin_addr);
    if (listening.get() < 0 ||
        bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening.get(), SOMAXCONN) != 0) {
        throw std::runtime_error("cannot open a port for the local score server");
    }
    return listening;
}

int portOf(const Descriptor& socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("cannot learn the local score server's port");
    }
    return ntohs(address.sin_port);
}

}  // namespace

/// One thread that waits on all connections at once, reads what each has sent and writes what it
/// is owed as far as the connection takes it, and answers each request as soon as it is whole.
/// So no visitor can hold up another, except by the time that its request takes to answer.
class LoopbackServer::Listener {
public:
    explicit Listener(LoopbackServer::Handler handler)
        : m_handler(std::move(handler)),
          m_listening(listeningSocket()),
          m_port(portOf(m_listening)),
          m_origin(std::string("http://") + HOST + ":" + std::to_string(m_port)),
          m_stop(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (m_stop.get() < 0) throw std::runtime_error("cannot make the local server stoppable");
        m_thread = std::thread([this] { run(); });
    }

    ~Listener() {
        const std::uint64_t stop = 1;
        if (write(m_stop.get(), &stop, sizeof stop) != sizeof stop) std::terminate();
        m_thread.join();
    }

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    [[nodiscard]] const std::string& origin() const { return m_origin; }

private:
    struct Visit {
        Visit(Descriptor connection, Clock::time_point end)
            : socket(std::move(connection)), deadline(end) {}

        Descriptor socket;
        Clock::time_point deadline;
        std::string received;
        std::string unsent;
        bool answered = false;
        bool continued = false;
        /// The visitor will send nothing more.
        bool heardAll = false;
        /// We will send nothing more.
        bool saidAll = false;
    };

    void run() {
        std::vector<pollfd> watched;
        while (true) {
            const Clock::time_point now = Clock::now();
            std::erase_if(m_visits, [now](const Visit& visit) { return visit.deadline <= now; });
            const bool accepting = now >= m_acceptAgainAt;
            Clock::time_point wakeAt = accepting ? Clock::time_point::max() : m_acceptAgainAt;

            watched.clear();
            watched.push_back({m_stop.get(), POLLIN, 0});
            watched.push_back({m_listening.get(), static_cast<short>(accepting ? POLLIN : 0), 0});
            for (const Visit& visit : m_visits) {
                const auto events =
                    (visit.heardAll ? 0 : POLLIN) | (visit.unsent.empty() ? 0 : POLLOUT);
                watched.push_back({visit.socket.get(), static_cast<short>(events), 0});
                wakeAt = std::min(wakeAt, visit.deadline);
            }
            const int timeout =
                wakeAt == Clock::time_point::max()
                    ? -1
                    : static_cast<int>(
                          std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count());
            if (poll(watched.data(), watched.size(), timeout) < 0) {
                if (errno != EINTR) {
                    engine::logError("the local server cannot wait for its visitors");
                    std::this_thread::sleep_for(ACCEPT_PAUSE);
                }
                continue;
            }
            if (watched[0].revents != 0) return;

            for (std::size_t index = 0; index < m_visits.size(); ++index) {
                const short events = watched[index + 2].revents;
                if (events != 0 && !serve(m_visits[index], events)) {
                    m_visits[index].socket = Descriptor();
                }
            }
            std::erase_if(m_visits, [](const Visit& visit) { return visit.socket.get() < 0; });
            if (watched[1].revents != 0) acceptAll();
        }
    }

    void acceptAll() {
        while (true) {
            Descriptor connection(
                accept4(m_listening.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (connection.get() < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // Out of descriptors or memory: the connections wait in the queue meanwhile.
                if (!isPassing(errno)) m_acceptAgainAt = Clock::now() + ACCEPT_PAUSE;
                return;
            }
            if (m_visits.size() >= MAX_VISITS) {
                m_visits.erase(std::ranges::min_element(m_visits, {}, &Visit::deadline));
            }
            m_visits.emplace_back(std::move(connection), Clock::now() + VISIT_TIME);
        }
    }

    /// Moves the visit on as far as its socket allows; false once it is over.
    bool serve(Visit& visit, short events) {
        const int socket = visit.socket.get();
        if ((events & (POLLIN | POLLHUP | POLLERR)) != 0 && !visit.heardAll) {
            std::array<char, READ_BYTES> bytes{};
            const ssize_t length = recv(socket, bytes.data(), bytes.size(), 0);
            if (length < 0 && !isPassing(errno)) return false;
            if (length == 0) visit.heardAll = true;
            // Once it is answered, whatever more the visitor sends is dropped.
            if (length > 0 && !visit.answered) {
                visit.received.append(bytes.data(), length);
                consider(visit);
            }
            if (visit.heardAll && !visit.answered) return false;
        }
        if (!visit.unsent.empty()) {
            const ssize_t length =
                send(socket, visit.unsent.data(), visit.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (length < 0 && !isPassing(errno)) return false;
            if (length > 0) visit.unsent.erase(0, length);
        }
        if (visit.answered && visit.unsent.empty()) {
            if (visit.heardAll) return false;
            // The visitor hangs up once it has the reply. Were we to close first with some of its
            // bytes unread, its system could drop the reply.
            if (!visit.saidAll) shutdown(socket, SHUT_WR);
            visit.saidAll = true;
        }
        return true;
    }

    void consider(Visit& visit) {
        const http::Reading reading = http::read(visit.received, m_origin);
        switch (reading.stage) {
            case http::Reading::Stage::Incomplete:
                if (reading.awaitsContinue && !visit.continued) {
                    visit.unsent += http::CONTINUE;
                    visit.continued = true;
                }
                return;
            case http::Reading::Stage::Refused:
                visit.unsent += http::replyBytes(refusal(reading.refusal), true);
                break;
            case http::Reading::Stage::Complete:
                visit.unsent += http::replyBytes(answer(reading.request), !reading.isHead);
                break;
        }
        visit.answered = true;
        visit.received = {};
        // The reply has a time of its own, however long the answer took to find.
        visit.deadline = Clock::now() + VISIT_TIME;
    }

    WebReply answer(const WebRequest& request) {
        try {
            return m_handler(request);
        } catch (const std::exception& error) {
            engine::logError("the local server failed to answer: %s", error.what());
            return refusal(HttpStatus::ServerError);
        }
    }

    LoopbackServer::Handler m_handler;
    Descriptor m_listening;
    int m_port;
    std::string m_origin;
    Descriptor m_stop;
    std::vector<Visit> m_visits;
    Clock::time_point m_acceptAgainAt;
    std::thread m_thread;
};

LoopbackServer::LoopbackServer(Handler handler)
    : m_listener(std::make_unique<Listener>(std::move(handler))) {}

LoopbackServer::~LoopbackServer() = default;

std::string LoopbackServer::root() const { return m_listener->origin(); }

}  // namespace desktop
