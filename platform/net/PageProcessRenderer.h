#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

#include "engine/services/PageRenderer.h"

namespace platform {

/// What one page may take before its load counts as failed.
struct PageLimits {
    std::chrono::milliseconds wallTime = std::chrono::seconds(30);
    std::chrono::seconds cpuTime = std::chrono::seconds(5);
    std::size_t memoryBytes = std::size_t{512} << 20;
};

/// Fetches each page and its parts, and has them laid out and painted by a process of its own, so
/// that no page can hang, crash or bloat the game. That process can reach neither the network nor
/// any file but what it reads, nor any other process. A load may outlive the renderer, but must not
/// be destroyed by its own `done`.
class PageProcessRenderer final : public engine::PageRenderer {
public:
    /// `program` is the path of morvel-page.
    explicit PageProcessRenderer(std::filesystem::path program, const PageLimits& limits = {});

    std::unique_ptr<Load> load(const std::string& url, int width, int height, Done done) override;

private:
    std::filesystem::path m_program;
    PageLimits m_limits;
};

}  // namespace platform
