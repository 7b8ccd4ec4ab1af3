#include "desktop/server/LoopbackServer.h"

#include <httplib.h>

#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>

namespace desktop {
namespace {

constexpr const char* HOST = "127.0.0.1";
constexpr const char* FORM_TYPE = "application/x-www-form-urlencoded";
constexpr std::size_t WORKER_COUNT = 3;
constexpr std::size_t MAX_FORM_BYTES = 4096;
/// Browsers open connections in advance and leave them idle, which holds a worker this long.
constexpr time_t PATIENCE_SECONDS = 2;

void write(const WebReply& reply, httplib::Response& response) {
    response.status = static_cast<int>(reply.status);
    response.set_content(reply.body, reply.contentType);
}

WebReply refusal(HttpStatus status) { return {status, "text/plain", "Refused.\n"}; }

}  // namespace

/// The library's server, changed so that it can stop at once: its own `stop` is lost if it comes
/// before the listening has begun, and waits for each open connection to time out.
class LoopbackServer::Listener final : private httplib::Server {
public:
    explicit Listener(LoopbackServer::Handler handler) : m_handler(std::move(handler)) {
        new_task_queue = [] { return new httplib::ThreadPool(WORKER_COUNT); };
        // The default options would let another program share the port.
        set_socket_options([](socket_t) {});
        set_tcp_nodelay(true);
        route();

        m_port = bind_to_any_port(HOST);
        if (m_port < 0) throw std::runtime_error("cannot open a port for the local score server");
        // The library's queue holds five connections; one more would be put off for a second.
        ::listen(svr_sock_, SOMAXCONN);
        m_thread = std::thread([this] { listen_after_bind(); });
    }

    ~Listener() override {
        const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
        shutdown(listening, SHUT_RDWR);
        m_stop.request_stop();
        m_thread.join();
        close(listening);
    }

    [[nodiscard]] int port() const { return m_port; }

private:
    void route() {
        set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& out) {
            if (request.method == "POST") return HandlerResponse::Unhandled;
            const bool reads = request.method == "GET" || request.method == "HEAD";
            write(reads ? m_handler({false, request.path, request.params})
                        : refusal(HttpStatus::MethodNotAllowed),
                  out);
            return HandlerResponse::Handled;
        });
        Post(".*", [this](const httplib::Request& request, httplib::Response& out,
                          const httplib::ContentReader& reader) {
            write(answerPost(request, reader), out);
        });
    }

    [[nodiscard]] WebReply answerPost(const httplib::Request& request,
                                      const httplib::ContentReader& reader) const {
        if (!request.get_header_value("Content-Type").starts_with(FORM_TYPE)) {
            return refusal(HttpStatus::BadRequest);
        }
        // An oversized body is read to its end and dropped: a sender who is cut off sees no reply.
        std::string body;
        const bool whole = reader([&body](const char* bytes, std::size_t length) {
            if (body.size() <= MAX_FORM_BYTES) body.append(bytes, length);
            return true;
        });
        if (body.size() > MAX_FORM_BYTES) return refusal(HttpStatus::TooLarge);
        if (!whole) return refusal(HttpStatus::BadRequest);

        WebRequest post{true, request.path, {}};
        httplib::detail::parse_query_text(body, post.fields);
        return m_handler(post);
    }

    bool process_and_close_socket(socket_t connection) override {
        const bool served = serveOneRequest(connection);
        close(connection);
        return served;
    }

    bool serveOneRequest(socket_t connection) {
        const std::stop_callback hangUp(m_stop.get_token(),
                                        [connection] { shutdown(connection, SHUT_RDWR); });
        return httplib::detail::process_client_socket(
            connection, PATIENCE_SECONDS, 0, PATIENCE_SECONDS, 0, [this](httplib::Stream& stream) {
                bool closedByVisitor = false;
                return process_request(stream, /*close_connection=*/true, closedByVisitor, nullptr);
            });
    }

    LoopbackServer::Handler m_handler;
    int m_port = 0;
    std::stop_source m_stop;
    std::thread m_thread;
};

LoopbackServer::LoopbackServer(Handler handler)
    : m_listener(std::make_unique<Listener>(std::move(handler))) {}

LoopbackServer::~LoopbackServer() = default;

std::string LoopbackServer::root() const {
    return std::string("http://") + HOST + ":" + std::to_string(m_listener->port());
}

}  // namespace desktop
