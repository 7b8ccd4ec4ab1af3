#include "platform/storage/DatabaseFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "engine/Log.h"
#include "platform/storage/OwnFilesLayer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t OWNER_ONLY = S_IRUSR | S_IWUSR;
/// SQLite's side files. It opens them by their names, following links, and writes them, and it
/// gives them the mode of the database itself when it makes them.
constexpr std::string_view JOURNAL = "-journal";
constexpr std::string_view WAL = "-wal";
constexpr std::array<std::string_view, 3> SIDE_FILES = {WAL, "-shm", JOURNAL};

/// The file in its folder as the folder really is, so that a link above it, as with a home on
/// another disk, is followed, while the file itself is opened without following one.
fs::path inRealFolder(const fs::path& file) {
    std::error_code error;
    const fs::path folder = fs::canonical(file.has_parent_path() ? file.parent_path() : ".", error);
    if (error) throw std::runtime_error("cannot open " + file.string() + ": " + error.message());
    return folder / file.filename();
}

/// Why the game cannot see what is at the place of a file, if it cannot: none if it sees nothing
/// there.
std::optional<std::string> unseen(const fs::path& file, struct stat& status) {
    if (lstat(file.c_str(), &status) == 0) return std::nullopt;
    status = {};
    if (errno == ENOENT) return std::nullopt;
    return std::strerror(errno);
}

bool existsHere(const fs::path& file) { return fs::exists(fs::symlink_status(file)); }

/// The magic number with which each header of a rollback journal begins, and with which the
/// record ends that names a super-journal. SQLite writes that record last, after the pages, only
/// as a write spans several databases, and after it has rolled such a journal back it deletes the
/// file that the record names.
constexpr std::array<unsigned char, 8> JOURNAL_MAGIC = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};

std::uint32_t bigEndian(std::span<const unsigned char, 4> bytes) {
    return std::uint32_t{bytes[0]} << 24U | std::uint32_t{bytes[1]} << 16U |
           std::uint32_t{bytes[2]} << 8U | bytes[3];
}

/// Whether the journal ends as SQLite reads it to name a super-journal: with the name's length,
/// the sum of its bytes and the magic number, after the name itself. The sum is not checked, so
/// that a journal that SQLite might take to name one is never passed.
bool namesASuperJournal(const fs::path& journal) {
    const int descriptor = open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) return false;
    struct stat status {};
    constexpr off_t TAIL = 16;
    std::array<unsigned char, TAIL> tail{};
    const bool read = fstat(descriptor, &status) == 0 && status.st_size >= TAIL &&
                      pread(descriptor, tail.data(), tail.size(), status.st_size - TAIL) == TAIL;
    close(descriptor);
    if (!read) return false;
    const std::uint32_t length = bigEndian(std::span(tail).first<4>());
    return std::equal(JOURNAL_MAGIC.begin(), JOURNAL_MAGIC.end(), tail.begin() + 8) && length > 0 &&
           length <= status.st_size - TAIL;
}

/// What is in the place of one of SQLite's side files that SQLite must not be let at, if anything
/// is. SQLite opens a side file by its name and trusts what it finds: it would follow a link, or a
/// second name of another file, and write into that; wait for ever to open a named pipe; fail to
/// read a folder, or a file that the game may not write, as if the database itself were at fault;
/// and delete the file that a journal names as its super-journal.
std::optional<std::string> sideFileTrouble(const fs::path& database) {
    for (const std::string_view suffix : SIDE_FILES) {
        const fs::path side = database.string() + std::string(suffix);
        const std::string named = "its side file " + side.filename().string();
        struct stat status {};
        if (auto reason = unseen(side, status)) {
            return "the game cannot see whether " + named + " is there (" + *reason + ")";
        }
        const char* kind = nullptr;
        switch (status.st_mode & S_IFMT) {
            case 0: continue;
            case S_IFREG: break;
            case S_IFLNK: kind = "a symbolic link, which SQLite would follow"; break;
            case S_IFIFO: kind = "a named pipe, not a plain file"; break;
            case S_IFSOCK: kind = "a socket, not a plain file"; break;
            case S_IFBLK:
            case S_IFCHR: kind = "a device, not a plain file"; break;
            case S_IFDIR: kind = "a folder, not a plain file"; break;
            default: kind = "no plain file"; break;
        }
        if (kind != nullptr) return named + " is " + kind;
        if (status.st_nlink > 1) {
            return named + " is another file's as well, under a second name (a hard link)";
        }
        if (faccessat(AT_FDCWD, side.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            return named + " cannot be read and written by the game (" + std::strerror(errno) + ")";
        }
        if (suffix == JOURNAL && namesASuperJournal(side)) {
            return named +
                   " is not its own: it names another file to delete, as only a write to several "
                   "databases at once does, and the game writes to one alone";
        }
    }
    return std::nullopt;
}

/// Whether SQLite would take another database's WAL for the file's own. Before SQLite writes a WAL
/// it marks the file's header as that of a file in WAL mode, and it marks it as one in rollback
/// mode again only once the WAL is empty; a WAL beside a file in rollback mode that is not empty
/// would be written into the file for good. The header is read through the connection, as closing
/// a descriptor of the file's own would end the locks that SQLite holds on it.
std::optional<std::string> foreignWal(const fs::path& database, sqlite3* connection) {
    const fs::path wal = database.string() + std::string(WAL);
    struct stat status {};
    if (unseen(wal, status) || status.st_size == 0) return std::nullopt;
    sqlite3_file* file = nullptr;
    sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    std::array<char, 20> header{};
    if (file == nullptr || file->pMethods == nullptr ||
        file->pMethods->xRead(file, header.data(), header.size(), 0) != SQLITE_OK) {
        return std::nullopt;
    }
    constexpr std::string_view SQLITE_FILE = {"SQLite format 3\0", 16};
    constexpr char WAL_MODE = 2;
    if (std::string_view(header.data(), SQLITE_FILE.size()) != SQLITE_FILE ||
        (header[18] == WAL_MODE && header[19] == WAL_MODE)) {
        return std::nullopt;
    }
    return "its side file " + wal.filename().string() +
           " is not its own: it is a WAL, and the file is in rollback mode, which keeps none";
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
    // Opening reads no more than the header, and leaves the side files alone.
    sqlite3_open_v2(m_path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                    ownFilesLayer());
    m_database.reset(database);
    // Extended, to tell a link that has taken the file's place since.
    int result = sqlite3_extended_errcode(database);
    if (result == SQLITE_OK) {
        if (auto foreign = foreignWal(m_path, database)) {
            reason = std::move(*foreign);
            return SQLITE_CANTOPEN;
        }
    }
    if (result == SQLITE_OK) result = sqlite3_busy_timeout(database, patienceMs);
    if (result == SQLITE_OK) result = checkIntegrity(database);
    if (result == SQLITE_OK) result = check(database, reason);
    return result;
}

std::optional<std::string> DatabaseFile::outOfReach() const {
    int moved = 0;
    sqlite3_file_control(m_database.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    if (moved == 0) {
        if (auto trouble = sideFileTrouble(m_path)) return trouble;
        return foreignWal(m_path, m_database.get());
    }
    struct stat status {};
    if (auto reason = unseen(m_path, status))
        return "the game can no longer reach it (" + *reason + ")";
    if (status.st_mode == 0) return "another program has removed it since the game opened it";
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
