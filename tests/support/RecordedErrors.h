/*
 * Takes over the log's sink while an object lives and leaves none set at its end, so a sink that
 * was there before does not come back.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Log.h"

namespace tests {

/// Collects the log's errors while it lives.
struct RecordedErrors {
    RecordedErrors() {
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) lines.push_back(line);
        });
    }
    RecordedErrors(const RecordedErrors&) = delete;
    RecordedErrors& operator=(const RecordedErrors&) = delete;
    ~RecordedErrors() { engine::setLogSink(nullptr); }

    std::vector<std::string> lines;
};

}  // namespace tests
