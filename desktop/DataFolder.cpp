#include "desktop/DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace desktop {
namespace {

namespace fs = std::filesystem;

/// Its lock stands for the whole folder. It holds nothing.
constexpr const char* LOCK_FILE = "lock";

}  // namespace

DataFolder::DataFolder(fs::path path) : m_path(std::move(path)) {
    std::error_code error;
    if (fs::create_directories(m_path, error)) fs::permissions(m_path, fs::perms::owner_all, error);
    if (error) throw std::system_error(error, "cannot make the data folder " + m_path.string());

    // Not inherited by the programs that the game starts, which would otherwise keep the folder
    // held after the game has gone.
    const fs::path file = m_path / LOCK_FILE;
    m_lock = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_lock < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    }
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        close(m_lock);
        if (reason == EWOULDBLOCK) {
            throw std::runtime_error("another copy of Morvel is running on the data folder " +
                                     m_path.string());
        }
        throw std::system_error(reason, std::generic_category(), "cannot lock " + file.string());
    }
}

DataFolder::~DataFolder() { close(m_lock); }

}  // namespace desktop
