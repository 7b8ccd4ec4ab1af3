#pragma once

#include <filesystem>

namespace desktop {

/// The folder of the player's data, held by this copy of the game for as long as the object
/// lives, and freed at the latest when the process ends, however it ends.
class DataFolder {
public:
    /// Makes the folder if need be, readable by its owner only. Throws std::runtime_error if it
    /// cannot be made, or if another copy of the game holds it.
    explicit DataFolder(std::filesystem::path path);
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    ~DataFolder();

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    int m_lock = -1;
};

}  // namespace desktop
