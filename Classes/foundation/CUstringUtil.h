#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/foundation/CUfileUtil.h"
#include "engine/services/HttpTransport.h"

namespace game {

/// JSON and HTTP.
class CUstringUtil {
public:
    using ResponseCallback = std::function<void(const engine::HttpResponse&)>;
    using Path = std::initializer_list<const char*>;

    static std::unique_ptr<CUstringUtil> create() { return std::make_unique<CUstringUtil>(); }

    static CUfileUtil::Pieces split(const std::string& text, const std::string& delimiter) {
        return CUfileUtil::split(text, delimiter);
    }

    /// The string at a path of member names. Gives nothing if the text is not JSON, or if there is
    /// no string there.
    static std::optional<std::string> jsonString(std::string_view json, Path path);

    // The same, with the empty text for nothing.
    static std::string jsonParse1(std::string_view json, const char* a) {
        return jsonString(json, {a}).value_or("");
    }
    static std::string jsonParse2(std::string_view json, const char* a, const char* b) {
        return jsonString(json, {a, b}).value_or("");
    }
    static std::string jsonParse3(std::string_view json, const char* a, const char* b,
                                  const char* c) {
        return jsonString(json, {a, b, c}).value_or("");
    }

    /// Logs and returns a fixed sample document, whatever the arguments.
    static std::string jsonWrite(const char*, const std::string&, const std::string&);

    /// Sends `body`, up to its first NUL, and returns. The callback runs on the frame loop.
    static void httpPost(const std::string& url, const std::string& body, ResponseCallback callback,
                         const std::string& tag);
    static void httpGet(const std::string& url, const std::string& body, ResponseCallback callback,
                        const std::string& tag);
};

}  // namespace game
