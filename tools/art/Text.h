#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace art {

/// The whole of a file. Throws if it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// Replaces a file's contents. Throws if it cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view contents);

/// The pieces between separators, without the blanks around them. An empty text has none.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace art
