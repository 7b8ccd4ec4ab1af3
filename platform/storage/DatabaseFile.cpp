#include "platform/storage/DatabaseFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "engine/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;
/// SQLite's side files. It opens them by their names, following links, and writes them, and it
/// gives them the mode of the database itself when it makes them.
constexpr std::array<std::string_view, 3> SIDE_FILES = {"-wal", "-shm", "-journal"};

/// The file in its folder as the folder really is, so that a link above it, as with a home on
/// another disk, is followed, while the file itself is opened without following one.
fs::path inRealFolder(const fs::path& file) {
    std::error_code error;
    const fs::path folder = fs::canonical(file.has_parent_path() ? file.parent_path() : ".", error);
    if (error) throw std::runtime_error("cannot open " + file.string() + ": " + error.message());
    return folder / file.filename();
}

bool existsHere(const fs::path& file) { return fs::exists(fs::symlink_status(file)); }

/// What is in the place of one of SQLite's side files, if that is neither nothing nor a plain file.
/// SQLite would follow a link, wait for ever to open a named pipe, and fail to read a folder, each
/// time as if the database itself were at fault.
std::optional<std::string> sideFileTrouble(const fs::path& database) {
    for (const std::string_view suffix : SIDE_FILES) {
        const fs::path side = database.string() + std::string(suffix);
        std::error_code unknown;
        const char* kind = nullptr;
        switch (fs::symlink_status(side, unknown).type()) {
            case fs::file_type::symlink: kind = "a symbolic link, which SQLite would follow"; break;
            case fs::file_type::fifo: kind = "a named pipe, not a plain file"; break;
            case fs::file_type::socket: kind = "a socket, not a plain file"; break;
            case fs::file_type::block:
            case fs::file_type::character: kind = "a device, not a plain file"; break;
            case fs::file_type::directory: kind = "a folder, not a plain file"; break;
            // What cannot be seen is left to SQLite, which tells why it cannot open it.
            default: continue;
        }
        return "its side file " + side.filename().string() + " is " + kind;
    }
    return std::nullopt;
}

/// Makes sure that the file exists, new ones for their owner alone, without changing the mode of
/// one that is there. Returns false, and changes nothing, if the name is a symbolic link; what it
/// points to is left alone. Throws, and changes nothing, if the file cannot be written or is not a
/// plain one.
bool createPlain(const fs::path& file) {
    const int descriptor =
        open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, OWNER_ONLY);
    if (descriptor < 0 && errno == ELOOP) return false;
    if (descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot write " + file.string());
    }
    struct stat status {};
    const bool plain = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    close(descriptor);
    if (!plain) throw std::runtime_error("cannot write " + file.string() + ": not a plain file");
    return true;
}

/// SQLite would let everybody read the file, and keeps the mode that it finds. A link is left
/// alone, and so is what it points to. Without following a link, the C library changes the mode
/// through a descriptor opened with O_PATH, or with no descriptor at all; closing one of those
/// ends no lock, while closing any other descriptor of the file would end every lock that SQLite
/// holds on it in this process, and let another program write beside us. A side file that is not
/// there is no trouble.
void keepToOwner(const fs::path& file) {
    if (fchmodat(AT_FDCWD, file.c_str(), OWNER_ONLY, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT) {
        engine::logError("cannot make %s readable by its owner alone: %s", file.c_str(),
                         std::strerror(errno));
    }
}

/// Only what SQLite finds to be no database, or a damaged one, and a link in the file's place.
/// Anything else may pass, or be put right by the player, and the file is theirs.
bool meansSettingAside(int result, const fs::path& file) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           (result == SQLITE_CANTOPEN_SYMLINK && fs::is_symlink(fs::symlink_status(file)));
}

int checkIntegrity(sqlite3* database) {
    sqlite3_stmt* check = nullptr;
    int result = sqlite3_prepare_v2(database, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    if (result == SQLITE_OK) result = sqlite3_step(check);
    if (result == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        result = text != nullptr && std::string_view(text) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
    return result;
}

}  // namespace

// Closed once its statements are finished, whoever holds them.
void DatabaseFile::Close::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

DatabaseFile::DatabaseFile(const fs::path& file, int patienceMs, const Check& check)
    : m_path(inRealFolder(file)) {
    std::string reason;
    int result = open(patienceMs, check, reason);
    if (meansSettingAside(result, m_path)) {
        setAsideDamaged();
        reason.clear();
        result = open(patienceMs, check, reason);
    }
    if (result != SQLITE_OK) {
        throw std::runtime_error("cannot open " + file.string() + ": " +
                                 (reason.empty() ? reasonFor(result) : reason));
    }
    keepToOwner(m_path);
    for (const std::string_view suffix : SIDE_FILES)
        keepToOwner(m_path.string() + std::string(suffix));
}

int DatabaseFile::open(int patienceMs, const Check& check, std::string& reason) {
    if (auto trouble = sideFileTrouble(m_path)) {
        reason = std::move(*trouble);
        return SQLITE_CANTOPEN;
    }
    if (!createPlain(m_path)) return SQLITE_CANTOPEN_SYMLINK;
    sqlite3* database = nullptr;
    sqlite3_open_v2(m_path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                    nullptr);
    m_database.reset(database);
    // Extended, to tell a link that has taken the file's place since.
    int result = sqlite3_extended_errcode(database);
    if (result == SQLITE_OK) result = sqlite3_busy_timeout(database, patienceMs);
    if (result == SQLITE_OK) result = checkIntegrity(database);
    if (result == SQLITE_OK) result = check(database, reason);
    return result;
}

std::optional<std::string> DatabaseFile::outOfReach() const {
    int moved = 0;
    sqlite3_file_control(m_database.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (moved == 0) return sideFileTrouble(m_path);
    if (!existsHere(m_path)) return "another program has removed it since the game opened it";
    return "another program has put another file in its place since the game opened it";
}

int DatabaseFile::systemError(int result) const {
    sqlite3* database = m_database.get();
    if (database == nullptr) return 0;
    int error = sqlite3_system_errno(database);
    // Of a write that fails as the transaction commits, SQLite keeps the error with the file alone.
    if (error == 0 && (result & 0xFF) == SQLITE_IOERR) {
        sqlite3_file_control(database, "main", SQLITE_FCNTL_LAST_ERRNO, &error);
    }
    return error;
}

std::string DatabaseFile::reasonFor(int result) const {
    sqlite3* database = m_database.get();
    std::string message = database != nullptr ? sqlite3_errmsg(database) : "";
    if (message.empty() || message == "not an error") message = sqlite3_errstr(result);
    if (const int error = systemError(result); error != 0) {
        message += " (" + std::string(std::strerror(error)) + ")";
    }
    return message;
}

void DatabaseFile::setAsideDamaged() {
    // Closing would otherwise fold the log into the damaged file, and delete it.
    if (m_database)
        sqlite3_db_config(m_database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_database = nullptr;

    // A link is moved itself, and not what it points to.
    const std::string file = m_path.string();
    std::string name = file + ".damaged";
    for (int number = 2; existsHere(name); ++number) {
        name = file + ".damaged-" + std::to_string(number);
    }
    for (const std::string_view suffix : SIDE_FILES) {
        const std::string from = file + std::string(suffix);
        if (existsHere(from)) fs::rename(from, name + std::string(suffix));
    }
    fs::rename(file, name);
    m_setAside = name;
}

}  // namespace platform
