#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/services/HttpTransport.h"
#include "platform/net/TransferLimits.h"

namespace platform {

/// Whether curl's own parser reads `url` as a whole address, as a transfer will read it.
bool curlParses(const std::string& url);

/// How a transfer ended.
struct TransferResult {
    engine::HttpResponse response;
    std::string finalUrl;  ///< Where the redirects led.
    std::string contentType;
};

/// One request and its answer. Every rule about what may be fetched, and how, is set here.
class Transfer {
public:
    Transfer(engine::HttpRequest request, const TransferLimits& limits);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    [[nodiscard]] CURL* handle() const { return m_handle.get(); }

    /// Gives up what was received, once curl has ended the transfer with `code`.
    TransferResult finish(CURLcode code);

private:
    static std::size_t receive(char* bytes, std::size_t size, std::size_t count, void* transfer);
    [[nodiscard]] std::string textInfo(CURLINFO which) const;

    engine::HttpResponse m_response;
    std::size_t m_maxBodyBytes;
    ByteAllowance* m_sharedBytes;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> m_headers;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_handle;
};

}  // namespace platform
