#pragma once

#include <chrono>
#include <cstddef>

namespace platform {

/// What one HTTP transfer may take before it counts as failed.
struct TransferLimits {
    std::chrono::milliseconds connectTime = std::chrono::seconds(10);
    std::chrono::milliseconds totalTime = std::chrono::seconds(30);
    std::size_t bodyBytes = std::size_t{4} << 20;
};

}  // namespace platform
