/*
 * Finds strings in JSON texts by a path of names, and passes HTTP requests on to the engine with
 * the body cut at its first NUL.
 */
#include "Classes/foundation/CUstringUtil.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

// Without a NUL, find gives npos, and substr then keeps the whole text.
std::string upToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::optional<std::string> CUstringUtil::jsonString(std::string_view json, Path path) {
    // The parser would take a NUL for the end, and accept whatever follows it.
    if (json.empty() || json.find('\0') != std::string_view::npos) return std::nullopt;

    // The iterative parser survives any depth of nesting.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (document.HasParseError()) return std::nullopt;

    const rapidjson::Value* value = &document;
    // Each name leads one object down: in {"a":{"b":"x"}} the path a, b ends at "x". The check for
    // an object and a member comes first, since the result of FindMember can be dereferenced only
    // if the member exists.
    for (const char* name : path) {
        if (!value->IsObject() || !value->HasMember(name)) return std::nullopt;
        value = &value->FindMember(name)->value;
    }
    if (!value->IsString()) return std::nullopt;
    // The length is passed along because a JSON string may hold an escaped NUL, at which a plain C
    // string would end.
    return std::string(value->GetString(), value->GetStringLength());
}

std::string CUstringUtil::jsonWrite(const char*, const std::string&, const std::string&) {
    constexpr int SAMPLE_LENGTH = 20;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer writer(buffer);
    writer.StartObject();
    writer.Key("mainStr");
    writer.String("subStr");
    writer.Key("array");
    writer.StartArray();
    for (int number = 0; number < SAMPLE_LENGTH; ++number) writer.Int(number);
    writer.EndArray();
    writer.EndObject();
    logLine("%s", buffer.GetString());
    return buffer.GetString();
}

void CUstringUtil::httpPost(const std::string& url, const std::string& body,
                            ResponseCallback callback, const std::string& tag) {
    sendHttp({HttpRequest::Type::Post, url, upToNul(body), tag}, std::move(callback));
}

void CUstringUtil::httpGet(const std::string& url, const std::string& body,
                           ResponseCallback callback, const std::string& tag) {
    sendHttp({HttpRequest::Type::Get, url, upToNul(body), tag}, std::move(callback));
}

}  // namespace game
