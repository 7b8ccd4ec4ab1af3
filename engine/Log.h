#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Error };
using LogSink = std::function<void(LogLevel, const std::string& line)>;

/// Sends the log to `sink`, one call at a time. Without one, errors go to stderr and the rest
/// nowhere.
void setLogSink(LogSink sink);

/// Any thread may log.
[[gnu::format(printf, 1, 2)]] void logLine(const char* pattern, ...);
[[gnu::format(printf, 1, 2)]] void logError(const char* pattern, ...);

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace engine
