#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform {

/// Makes sure that the file exists, and that only its owner can read it. SQLite would let
/// everybody, but it keeps the permissions that it finds, and gives them to its side files too.
/// Throws std::system_error if the file cannot be written.
inline void createForOwnerOnly(const std::filesystem::path& file) {
    constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, OWNER_ONLY);
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot write " + file.string());
    }
    fchmod(descriptor, OWNER_ONLY);
    close(descriptor);
}

}  // namespace platform
