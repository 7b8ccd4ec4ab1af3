#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace platform {

/// Makes sure that the file exists, and that only its owner can read it. SQLite would let
/// everybody, but it keeps the permissions that it finds, and gives them to its side files too.
/// Returns false, and changes nothing, if the name is a symbolic link; what it points to is left
/// alone. Throws std::runtime_error, and changes nothing, if the file cannot be written or is not
/// a plain one.
inline bool createForOwnerOnly(const std::filesystem::path& file) {
    constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;
    const int descriptor =
        open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, OWNER_ONLY);
    if (descriptor < 0 && errno == ELOOP) return false;
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot write " + file.string());
    }
    struct stat status {};
    const bool plain = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (plain) fchmod(descriptor, OWNER_ONLY);
    close(descriptor);
    if (!plain) throw std::runtime_error("cannot write " + file.string() + ": not a plain file");
    return true;
}

}  // namespace platform
