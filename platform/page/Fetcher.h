#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/net/TransferPool.h"

namespace platform::page {

struct PageSource {
    std::string url;   ///< After redirects.
    std::string html;  ///< UTF-8.
};

/// Fetches one page and then its parts (stylesheets and pictures), which share one allowance of
/// count, bytes and time. A part that does not fit in it is simply missing from the page.
class Fetcher {
public:
    /// Nothing if the address leads to no HTML. A server's error page is a page like any other.
    std::optional<PageSource> fetchPage(const std::string& url);

    /// Begins fetching a part, so that several arrive together.
    void prefetch(const std::string& url);

    /// Waits for a part. Empty if it could not be had.
    const std::string& part(const std::string& url);

private:
    TransferPool m_pool;
    /// A part has no value while it is on its way.
    std::map<std::string, std::optional<std::string>> m_parts;
    std::size_t m_partBytes = 0;
    std::chrono::steady_clock::time_point m_partsDeadline;
};

}  // namespace platform::page
