#include "engine/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex sinkMutex;
LogSink currentSink;

std::string formatList(const char* pattern, va_list arguments) {
    va_list again;
    va_copy(again, arguments);
    std::string text(std::max(std::vsnprintf(nullptr, 0, pattern, again), 0), '\0');
    va_end(again);
    std::vsnprintf(text.data(), text.size() + 1, pattern, arguments);
    return text;
}

void write(LogLevel level, const std::string& line) {
    const std::scoped_lock lock(sinkMutex);
    if (currentSink) {
        currentSink(level, line);
    } else if (level == LogLevel::Error) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace

void setLogSink(LogSink sink) {
    const std::scoped_lock lock(sinkMutex);
    currentSink = std::move(sink);
}

void logLine(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    write(LogLevel::Debug, formatList(pattern, arguments));
    va_end(arguments);
}

void logError(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    write(LogLevel::Error, formatList(pattern, arguments));
    va_end(arguments);
}

std::string format(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    std::string text = formatList(pattern, arguments);
    va_end(arguments);
    return text;
}

}  // namespace engine
