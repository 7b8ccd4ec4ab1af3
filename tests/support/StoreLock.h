#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tests {

/// Another connection to a store, which holds its write lock from its making to `release`, as
/// another program would.
class StoreLock {
public:
    /// `setUp` runs first, outside the transaction.
    explicit StoreLock(const std::filesystem::path& file, const std::string& setUp = "") {
        sqlite3_open_v2(file.c_str(), &m_database, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_database, 2000);
        if (!setUp.empty()) execute(setUp);
        execute("BEGIN EXCLUSIVE");
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() {
        release();
        sqlite3_close(m_database);
    }

    /// Inside the transaction that the lock holds.
    void execute(const std::string& sql) {
        if (sqlite3_exec(m_database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(m_database));
    }
    /// Commits what it has done.
    void release() {
        if (sqlite3_get_autocommit(m_database) == 0) execute("COMMIT");
    }

private:
    sqlite3* m_database = nullptr;
};

}  // namespace tests
