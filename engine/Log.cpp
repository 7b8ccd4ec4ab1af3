#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>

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

/// The length of the UTF-8 sequence of a printable character that begins at `at`, or 0.
std::size_t printableSequence(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0U;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    // The range of the second byte after each lead byte leaves out overlong forms, surrogates and
    // what lies past U+10FFFF; after 0xC2 it also leaves out the C1 controls.
    struct Form {
        unsigned firstLead, lastLead, lowSecond, highSecond;
        std::size_t length;
    };
    constexpr std::array<Form, 9> FORMS{{{0xC2, 0xC2, 0xA0, 0xBF, 2},
                                         {0xC3, 0xDF, 0x80, 0xBF, 2},
                                         {0xE0, 0xE0, 0xA0, 0xBF, 3},
                                         {0xE1, 0xEC, 0x80, 0xBF, 3},
                                         {0xED, 0xED, 0x80, 0x9F, 3},
                                         {0xEE, 0xEF, 0x80, 0xBF, 3},
                                         {0xF0, 0xF0, 0x90, 0xBF, 4},
                                         {0xF1, 0xF3, 0x80, 0xBF, 4},
                                         {0xF4, 0xF4, 0x80, 0x8F, 4}}};
    for (const Form& form : FORMS) {
        if (lead < form.firstLead || lead > form.lastLead) continue;
        if (byte(at + 1) < form.lowSecond || byte(at + 1) > form.highSecond) return 0;
        for (std::size_t next = 2; next < form.length; ++next) {
            if (byte(at + next) < 0x80 || byte(at + next) > 0xBF) return 0;
        }
        return form.length;
    }
    return 0;
}

// Whatever a line holds, it stays one line of text that does nothing to a terminal: each control
// character, and each byte that is not part of a UTF-8 character, is written as an escape.
std::string printable(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = printableSequence(text, at)) {
            line.append(text.substr(at, length));
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\t') {
            line += "\\t";
        } else {
            constexpr std::string_view DIGITS = "0123456789abcdef";
            line += "\\x";
            line += DIGITS[byte >> 4U];
            line += DIGITS[byte & 0xFU];
        }
    }
    return line;
}

void write(LogLevel level, const std::string& text) {
    const std::string line = printable(text);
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
