#include "platform/net/Transfer.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace platform {
namespace {

constexpr const char* WEB_PROTOCOLS = "http,https";
constexpr const char* USER_AGENT = "Morvel";
constexpr long MAX_REDIRECTS = 8;

/// The hosts reached without a proxy: this machine, and those that the user has listed.
std::string directHosts() {
    const char* listed = std::getenv("no_proxy");
    if (listed == nullptr) listed = std::getenv("NO_PROXY");
    const std::string hosts = listed != nullptr ? listed : "";
    // The wildcard is understood only when it stands alone.
    return hosts == "*" ? hosts : "localhost,127.0.0.0/8,::1," + hosts;
}

}  // namespace

bool curlParses(const std::string& url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed) throw std::bad_alloc();
    return curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
}

Transfer::Transfer(engine::HttpRequest request, const TransferLimits& limits)
    : m_maxBodyBytes(limits.bodyBytes),
      m_sharedBytes(limits.sharedBytes),
      m_headers(nullptr, curl_slist_free_all),
      m_handle(curl_easy_init(), curl_easy_cleanup) {
    if (!m_handle) throw std::bad_alloc();
    m_response.request = std::move(request);
    const engine::HttpRequest& sent = m_response.request;
    const auto set = [this](CURLoption option, auto value) {
        curl_easy_setopt(handle(), option, value);
    };

    set(CURLOPT_URL, sent.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, WEB_PROTOCOLS);
    set(CURLOPT_REDIR_PROTOCOLS_STR, WEB_PROTOCOLS);
    // A redirect could lead the request's own headers to another server.
    set(CURLOPT_FOLLOWLOCATION, sent.headers.empty() ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_NOPROXY, directHosts().c_str());
    set(CURLOPT_USERAGENT, USER_AGENT);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTime.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTime.count()));
    set(CURLOPT_NOSIGNAL, 1L);
    // A name look-up cannot be interrupted. Without this, curl waits for it when giving up.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_WRITEFUNCTION, &Transfer::receive);
    set(CURLOPT_WRITEDATA, this);
    for (const std::string& line : sent.headers) {
        // The first line makes the list, which the others lengthen.
        curl_slist* const lines = curl_slist_append(m_headers.get(), line.c_str());
        if (lines == nullptr) throw std::bad_alloc();
        if (!m_headers) m_headers.reset(lines);
    }
    if (m_headers) set(CURLOPT_HTTPHEADER, m_headers.get());
    if (sent.type == engine::HttpRequest::Type::Post) {
        // curl labels such a body application/x-www-form-urlencoded.
        set(CURLOPT_POSTFIELDS, sent.body.data());
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.body.size()));
    }
}

TransferResult Transfer::finish(CURLcode code) {
    curl_easy_getinfo(handle(), CURLINFO_RESPONSE_CODE, &m_response.status);
    m_response.succeeded = code == CURLE_OK;
    if (!m_response.succeeded) {
        m_response.body.clear();
        // Only curl's fixed texts are used: its detailed ones quote the address.
        m_response.error =
            code == CURLE_WRITE_ERROR ? "The answer is too large" : curl_easy_strerror(code);
    }
    return {std::move(m_response), textInfo(CURLINFO_EFFECTIVE_URL),
            textInfo(CURLINFO_CONTENT_TYPE)};
}

std::size_t Transfer::receive(char* bytes, std::size_t size, std::size_t count, void* transfer) {
    auto& self = *static_cast<Transfer*>(transfer);
    const std::size_t length = size * count;
    if (self.m_response.body.size() + length > self.m_maxBodyBytes ||
        (self.m_sharedBytes != nullptr && !self.m_sharedBytes->take(length))) {
        return CURL_WRITEFUNC_ERROR;
    }
    self.m_response.body.append(bytes, length);
    return length;
}

std::string Transfer::textInfo(CURLINFO which) const {
    const char* text = nullptr;
    curl_easy_getinfo(handle(), which, &text);
    return text != nullptr ? text : "";
}

}  // namespace platform
