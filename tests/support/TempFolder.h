/*
 * Gives a test a folder of its own to write files in, and reads files back byte for byte.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tests {

/// A new folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        std::string name = std::filesystem::temp_directory_path() / "morvel-test-XXXXXX";
        // mkdtemp writes the real name over the X's, so the path is taken only afterwards.
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a folder");
        m_path = name;
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // A copy's end would remove the folder while the other still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    /// Returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

inline std::string contentsOf(const std::filesystem::path& file) {
    std::ostringstream bytes;
    // A file that is empty or cannot be opened gives an empty string.
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

}  // namespace tests
