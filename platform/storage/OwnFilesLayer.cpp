#include "platform/storage/OwnFilesLayer.h"

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/Log.h"

namespace platform {
namespace {

/// What SQLite appends to a database's name for its side files.
constexpr std::array<std::string_view, 3> SIDE_FILES = {"-journal", "-wal", "-shm"};

/// The system's own layer, below this one.
sqlite3_vfs* systemLayer() {
    static sqlite3_vfs* const below = [] {
        sqlite3_initialize();
        return sqlite3_vfs_find(nullptr);
    }();
    return below;
}

/// The databases that are open through this layer, by the names that SQLite gave them, with the
/// number of connections to each.
class OpenDatabases {
public:
    void add(const char* name) {
        const std::scoped_lock lock(m_mutex);
        ++m_open[name];
    }
    void remove(const char* name) {
        const std::scoped_lock lock(m_mutex);
        if (const auto open = m_open.find(name); open != m_open.end() && --open->second == 0)
            m_open.erase(open);
    }
    /// Whether the file is an open database, or one of its side files.
    bool own(std::string_view file) const {
        const std::scoped_lock lock(m_mutex);
        if (m_open.contains(file)) return true;
        for (const std::string_view suffix : SIDE_FILES) {
            if (file.ends_with(suffix) &&
                m_open.contains(file.substr(0, file.size() - suffix.size())))
                return true;
        }
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, int, std::less<>> m_open;
};

OpenDatabases& openDatabases() {
    static OpenDatabases open;
    return open;
}

/// A database file of this layer, followed in the same allocation by the system's file.
struct DatabaseHandle {
    sqlite3_file base;
    /// Valid until the file is closed, as SQLite promises.
    const char* name;
};
constexpr std::size_t SYSTEM_FILE_AT = (sizeof(DatabaseHandle) + alignof(std::max_align_t) - 1) /
                                       alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_file* systemFile(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<std::byte*>(file) + SYSTEM_FILE_AT);
}

/// Calls of SQLite's that this layer passes on as they are, to the system's layer or file.
template <typename Function>
struct Forward;
template <typename Result, typename... Arguments>
struct Forward<Result (*)(sqlite3_vfs*, Arguments...)> {
    template <Result (*sqlite3_vfs::*call)(sqlite3_vfs*, Arguments...)>
    static Result to(sqlite3_vfs*, Arguments... arguments) {
        sqlite3_vfs* below = systemLayer();
        return (below->*call)(below, arguments...);
    }
};
template <typename Result, typename... Arguments>
struct Forward<Result (*)(sqlite3_file*, Arguments...)> {
    template <Result (*sqlite3_io_methods::*call)(sqlite3_file*, Arguments...)>
    static Result to(sqlite3_file* file, Arguments... arguments) {
        sqlite3_file* below = systemFile(file);
        return (below->pMethods->*call)(below, arguments...);
    }
};
template <typename Owner, typename Member>
Member memberType(Member Owner::*);
template <auto call>
constexpr auto forward = Forward<decltype(memberType(call))>::template to<call>;

int closeDatabase(sqlite3_file* file) {
    sqlite3_file* below = systemFile(file);
    const int result = below->pMethods->xClose(below);
    if (const char* name = reinterpret_cast<DatabaseHandle*>(file)->name) {
        openDatabases().remove(name);
    }
    return result;
}

/// Those of the system's files, whose methods are of version 3.
constexpr int METHODS_VERSION = 3;
constexpr sqlite3_io_methods DATABASE_METHODS{METHODS_VERSION,
                                              closeDatabase,
                                              forward<&sqlite3_io_methods::xRead>,
                                              forward<&sqlite3_io_methods::xWrite>,
                                              forward<&sqlite3_io_methods::xTruncate>,
                                              forward<&sqlite3_io_methods::xSync>,
                                              forward<&sqlite3_io_methods::xFileSize>,
                                              forward<&sqlite3_io_methods::xLock>,
                                              forward<&sqlite3_io_methods::xUnlock>,
                                              forward<&sqlite3_io_methods::xCheckReservedLock>,
                                              forward<&sqlite3_io_methods::xFileControl>,
                                              forward<&sqlite3_io_methods::xSectorSize>,
                                              forward<&sqlite3_io_methods::xDeviceCharacteristics>,
                                              forward<&sqlite3_io_methods::xShmMap>,
                                              forward<&sqlite3_io_methods::xShmLock>,
                                              forward<&sqlite3_io_methods::xShmBarrier>,
                                              forward<&sqlite3_io_methods::xShmUnmap>,
                                              forward<&sqlite3_io_methods::xFetch>,
                                              forward<&sqlite3_io_methods::xUnfetch>};

void refuse(const char* what, const char* file) {
    engine::logError("SQLite was kept from %s %s: it is no file of the game's", what, file);
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    file->pMethods = nullptr;
    sqlite3_vfs* below = systemLayer();
    // A file without a name is the connection's own, made for it and deleted as it closes.
    const bool named = name != nullptr;
    if ((flags & SQLITE_OPEN_SUPER_JOURNAL) != 0 ||
        (named && (flags & SQLITE_OPEN_MAIN_DB) == 0 && !openDatabases().own(name))) {
        refuse("opening", named ? name : "a file without a name");
        return SQLITE_CANTOPEN;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) == 0) return below->xOpen(below, name, file, flags, outFlags);

    sqlite3_file* opened = systemFile(file);
    const int result = below->xOpen(below, name, opened, flags, outFlags);
    if (opened->pMethods == nullptr) return result;
    if (opened->pMethods->iVersion < METHODS_VERSION) {
        opened->pMethods->xClose(opened);
        return SQLITE_CANTOPEN;
    }
    // Closed through this layer from now on, whether or not it opened.
    auto* database = reinterpret_cast<DatabaseHandle*>(file);
    database->name = name;
    if (named) openDatabases().add(name);
    file->pMethods = &DATABASE_METHODS;
    return result;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncFolder) {
    if (!openDatabases().own(name)) {
        refuse("deleting", name);
        return SQLITE_IOERR_DELETE;
    }
    sqlite3_vfs* below = systemLayer();
    return below->xDelete(below, name, syncFolder);
}

/// SQLite asks whether the super-journal that a journal names is there before it rolls the journal
/// back. Its asking fails here, so that the journal, and the database, are left as they are.
int lookFor(sqlite3_vfs*, const char* name, int flags, int* result) {
    if (!openDatabases().own(name)) {
        refuse("looking for", name);
        return SQLITE_IOERR_ACCESS;
    }
    sqlite3_vfs* below = systemLayer();
    return below->xAccess(below, name, flags, result);
}

sqlite3_vfs makeLayer() {
    const sqlite3_vfs& below = *systemLayer();
    return {below.iVersion,
            static_cast<int>(SYSTEM_FILE_AT) + below.szOsFile,
            below.mxPathname,
            nullptr,
            "morvel-own-files",
            nullptr,
            openFile,
            deleteFile,
            lookFor,
            forward<&sqlite3_vfs::xFullPathname>,
            forward<&sqlite3_vfs::xDlOpen>,
            forward<&sqlite3_vfs::xDlError>,
            forward<&sqlite3_vfs::xDlSym>,
            forward<&sqlite3_vfs::xDlClose>,
            forward<&sqlite3_vfs::xRandomness>,
            forward<&sqlite3_vfs::xSleep>,
            forward<&sqlite3_vfs::xCurrentTime>,
            forward<&sqlite3_vfs::xGetLastError>,
            forward<&sqlite3_vfs::xCurrentTimeInt64>,
            forward<&sqlite3_vfs::xSetSystemCall>,
            forward<&sqlite3_vfs::xGetSystemCall>,
            forward<&sqlite3_vfs::xNextSystemCall>};
}

}  // namespace

const char* ownFilesLayer() {
    // Should registering fail, a connection that asks for the layer by its name fails to open, and
    // so nothing is opened without it.
    static sqlite3_vfs* const layer = [] {
        static sqlite3_vfs made = makeLayer();
        sqlite3_vfs_register(&made, 0);
        return &made;
    }();
    return layer->zName;
}

}  // namespace platform
