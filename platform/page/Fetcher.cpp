/*
 * Fetches a page and then its parts through one pool, whose transfers are driven by the loops that
 * wait here. `fetchPage` must come first, since it starts the clock for the parts. `prefetch`
 * enters a part in the map and begins its transfer; `part` does the same if needed, then waits for
 * the value.
 */
#include "platform/page/Fetcher.h"

#include <cstring>
#include <utility>

#include "platform/page/Encoding.h"

namespace platform::page {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr TransferLimits PAGE_LIMITS{.totalTime = 15s, .bodyBytes = std::size_t{2} << 20};
constexpr std::size_t MAX_PARTS = 64;
constexpr std::size_t MAX_BYTES_OF_PARTS = std::size_t{32} << 20;
constexpr auto TIME_FOR_PARTS = 8s;
constexpr long FIRST_ERROR_STATUS = 400;

engine::HttpRequest get(const std::string& url) {
    engine::HttpRequest request;
    request.url = url;
    return request;
}

bool isPage(const TransferResult& result) {
    const std::string& type = result.contentType;
    // A missing type is let through, and "application/xhtml+xml" counts too, as it contains
    // "html".
    return !result.response.body.empty() &&
           (type.empty() || strcasestr(type.c_str(), "html") != nullptr);
}

}  // namespace

std::optional<PageSource> Fetcher::fetchPage(const std::string& url) {
    std::optional<PageSource> source;
    m_pool.add(get(url), PAGE_LIMITS, [&source](const TransferResult& result) {
        if (!isPage(result)) return;
        source = PageSource{result.finalUrl, toUtf8(result.response.body, result.contentType)};
    });
    while (!m_pool.empty()) m_pool.advance();
    m_partsDeadline = Clock::now() + TIME_FOR_PARTS;
    return source;
}

void Fetcher::prefetch(const std::string& url) {
    const auto [part, isNew] = m_parts.try_emplace(url);
    if (!isNew) return;
    std::optional<std::string>& bytes = part->second;

    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_partsDeadline - Clock::now());
    // The new entry is already counted, so the 64th part is fetched and the 65th is not. It gets
    // an empty value, not none, or `part` would wait forever.
    if (m_parts.size() > MAX_PARTS || left <= 0ms) {
        bytes.emplace();
        return;
    }
    // The callback may keep a reference to the value, because a map does not move its entries when
    // others are added.
    m_pool.add(get(url), {.totalTime = left}, [this, &bytes](TransferResult result) {
        engine::HttpResponse& response = result.response;
        const bool usable = response.status < FIRST_ERROR_STATUS &&
                            m_partBytes + response.body.size() <= MAX_BYTES_OF_PARTS;
        bytes = usable ? std::move(response.body) : std::string();
        m_partBytes += bytes->size();
    });
}

const std::string& Fetcher::part(const std::string& url) {
    prefetch(url);
    const std::optional<std::string>& bytes = m_parts.at(url);
    while (!bytes) m_pool.advance();
    return *bytes;
}

}  // namespace platform::page
