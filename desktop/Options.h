#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/Geometry.h"

namespace desktop {

struct Options {
    std::filesystem::path dataDir;
    /// Searched before the built assets, unless empty.
    std::filesystem::path assetDir;
    std::optional<engine::Size> window;
    bool verbose = false;

    // For each of these that is empty, the local server stands in.
    std::string scoreServer;
    std::string boardServer;
    std::string storePage;
};

/// Reads the command line and the environment. Gives nothing if all that was wanted, the help or
/// the version, has been printed. Throws std::runtime_error with one line on what is wrong.
std::optional<Options> readOptions(std::span<char*> arguments);

}  // namespace desktop
