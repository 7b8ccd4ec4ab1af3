#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Error };
using LogSink = std::function<void(LogLevel, const std::string& line)>;

/// The log's wording is kept as it is, because the tests and the peers that read it go by it.
///
/// Sends the log to `sink`, one call at a time, each entry as one line of printable text: control
/// characters come as escapes such as \n and \x1b. Without a sink, errors go to stderr and the rest
/// nowhere.
void setLogSink(LogSink sink);

/// Any thread may log.
[[gnu::format(printf, 1, 2)]] void logLine(const char* pattern, ...);
[[gnu::format(printf, 1, 2)]] void logError(const char* pattern, ...);

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace engine
