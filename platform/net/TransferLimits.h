#pragma once

#include <chrono>
#include <cstddef>

namespace platform {

/// Bytes that several transfers share, which each takes as it receives them.
class ByteAllowance {
public:
    explicit ByteAllowance(std::size_t bytes) : m_left(bytes) {}

    /// False if fewer are left, and then none are: what arrived counts, though it is not kept.
    bool take(std::size_t bytes) {
        const bool fits = bytes <= m_left;
        m_left = fits ? m_left - bytes : 0;
        return fits;
    }

    [[nodiscard]] bool spent() const { return m_left == 0; }

private:
    std::size_t m_left;
};

/// What one HTTP transfer may take before it counts as failed.
struct TransferLimits {
    std::chrono::milliseconds connectTime = std::chrono::seconds(10);
    std::chrono::milliseconds totalTime = std::chrono::seconds(30);
    std::size_t bodyBytes = std::size_t{4} << 20;
    /// If set, the body draws on it too. It outlives the transfer.
    ByteAllowance* sharedBytes = nullptr;
};

}  // namespace platform
