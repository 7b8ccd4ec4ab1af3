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
    /// Every folder's copy of the file, the first folder's first: for a file that a folder may
    /// have in a form that cannot be used.
    std::vector<std::filesystem::path> findAll(const std::string& name) const;

    engine::Dictionary readDictionary(const std::string& name) const override;
    /// Knows PNG and JPEG.
    std::optional<engine::PixelRect> pictureBounds(const std::string& name) const override;

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace platform
