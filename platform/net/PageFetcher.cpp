/*
 * Fetches a page over the network, then answers the page program's requests for its parts until
 * the finished page comes back. `fetchPage` has to come first: it fills in the order and starts
 * the clock for the parts, which `prefetch` reads. Each address asked for gets one entry in
 * `m_parts`, which a transfer's callback fills while `part` waits. Waiting for one transfer runs
 * the whole pool through `step`, so the others go on meanwhile.
 */
#include "platform/net/PageFetcher.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr auto TIME_FOR_PAGE = 15s;
constexpr std::size_t MAX_PARTS = 64;
// Eight parts of the full `MAX_PART_BYTES`, at 4 MiB each, use this up.
constexpr std::size_t MAX_BYTES_OF_PARTS = std::size_t{32} << 20;
constexpr auto TIME_FOR_PARTS = 8s;
constexpr long FIRST_ERROR_STATUS = 400;

engine::HttpRequest get(const std::string& url) {
    engine::HttpRequest request;
    request.url = url;
    return request;
}

// A failed transfer comes with its body cleared, so it is turned down here too. A missing type
// passes, as does `application/xhtml+xml`, while `image/png` does not.
bool isPage(const TransferResult& result) {
    const std::string& type = result.contentType;
    return !result.response.body.empty() &&
           (type.empty() || strcasestr(type.c_str(), "html") != nullptr);
}

}  // namespace

PageFetcher::PageFetcher(int socket, Clock::time_point deadline)
    : m_socket(socket), m_deadline(deadline), m_partBytes(MAX_BYTES_OF_PARTS) {}

bool PageFetcher::fetchPage(PageOrder& order) {
    const TransferLimits limits{.totalTime = left(Clock::now() + TIME_FOR_PAGE),
                                .bodyBytes = PageChannel::MAX_DOCUMENT_BYTES};
    // To curl, no time at all would mean no limit.
    if (limits.totalTime <= 0ms) return false;
    bool fetched = false;
    m_pool.add(get(order.url), limits, [&order, &fetched](TransferResult result) {
        fetched = isPage(result);
        if (!fetched) return;
        order.url = std::move(result.finalUrl);
        order.contentType = std::move(result.contentType);
        order.document = std::move(result.response.body);
    });
    while (!m_pool.empty()) advance();
    // Counted from here, so a slow page takes nothing from the parts' 8 seconds unless
    // `m_deadline` comes sooner.
    m_partsDeadline = Clock::now() + TIME_FOR_PARTS;
    return fetched;
}

engine::Page PageFetcher::serve(PageChannel& program, const PageOrder& order) {
    for (;;) {
        awaitSocket();
        const auto [request, url] = program.receiveRequest();
        switch (request) {
            case PageRequest::Prefetch: prefetch(url); break;
            case PageRequest::Part: program.sendPart(part(url)); break;
            case PageRequest::Page: return program.receivePage(order);
        }
    }
}

void PageFetcher::prefetch(const std::string& url) {
    const auto [part, isNew] = m_parts.try_emplace(url);
    if (!isNew) return;
    std::optional<std::string>& bytes = part->second;

    const auto time = left(m_partsDeadline);
    // The new entry counts already, so the 64th address can be fetched and the 65th cannot. The
    // empty value set here keeps `part` from waiting for a transfer that was never started.
    if (m_parts.size() > MAX_PARTS || time <= 0ms || m_partBytes.spent()) {
        bytes.emplace();
        return;
    }
    const TransferLimits limits{
        .totalTime = time, .bodyBytes = PageChannel::MAX_PART_BYTES, .sharedBytes = &m_partBytes};
    // The callback can hold this reference because a `std::map` does not move its entries when
    // others are added.
    m_pool.add(get(url), limits, [&bytes](TransferResult result) {
        engine::HttpResponse& response = result.response;
        // A part that was cut off has no body.
        bytes = response.status < FIRST_ERROR_STATUS ? std::move(response.body) : std::string();
    });
}

const std::string& PageFetcher::part(const std::string& url) {
    prefetch(url);
    const std::optional<std::string>& bytes = m_parts.at(url);
    while (!bytes) advance();
    return *bytes;
}

void PageFetcher::awaitSocket() {
    // With nothing under way, the channel waits for the socket, and knows the deadline.
    while (!m_pool.empty() && !step()) continue;
}

void PageFetcher::advance() {
    if (step()) {
        throw std::runtime_error("the page program spoke out of turn, or the load was abandoned");
    }
}

bool PageFetcher::step() {
    const bool spoken = m_pool.advance(m_socket);
    // Only parts draw on the allowance, so what is still under way then is parts.
    if (m_partBytes.spent()) m_pool.endAll();
    return spoken;
}

// Rounded up, so 0.3 ms left becomes 1 ms and not the 0 that curl takes as no limit.
std::chrono::milliseconds PageFetcher::left(Clock::time_point end) const {
    return std::chrono::ceil<std::chrono::milliseconds>(std::min(end, m_deadline) - Clock::now());
}

}  // namespace platform
