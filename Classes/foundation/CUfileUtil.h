#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/services/AssetFiles.h"

namespace game {

/// Reads property lists. Whatever is missing reads as empty.
class CUfileUtil {
public:
    using Pieces = std::vector<std::string>;

    static std::unique_ptr<CUfileUtil> create() { return std::make_unique<CUfileUtil>(); }

    /// The root dictionary of a property-list file.
    static engine::Dictionary getUserActMap(const std::string& file);
    /// The text under `key`, split at ",".
    static Pieces getUserSingleNode(const engine::Dictionary& dictionary, const std::string& key);
    /// The text under `inner` in the dictionary under `outer`, split at "::".
    static Pieces getUserNode(const engine::Dictionary& dictionary, const std::string& outer,
                              const std::string& inner);

    /// Keeps empty pieces. An empty delimiter gives the whole text.
    static Pieces split(std::string text, const std::string& delimiter);
};

}  // namespace game
