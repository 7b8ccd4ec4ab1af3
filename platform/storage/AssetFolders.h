#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/AssetFiles.h"

namespace platform {

/// Assets as plain files. Of several folders, the first that has a file supplies it.
class AssetFolders : public engine::AssetFiles {
public:
    explicit AssetFolders(std::vector<std::filesystem::path> folders)
        : m_folders(std::move(folders)) {}

    std::optional<std::filesystem::path> find(const std::string& name) const;

    engine::Dictionary readDictionary(const std::string& name) const override;
    /// Knows PNG and JPEG.
    std::optional<engine::PixelRect> pictureBounds(const std::string& name) const override;

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace platform
