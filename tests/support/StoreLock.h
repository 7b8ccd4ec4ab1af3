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
    /// The first value of the query's first row, as text, inside the transaction.
    std::string valueOf(const std::string& sql) {
        std::string value;
        const auto first = [](void* into, int, char** values, char**) {
            if (values[0] != nullptr) *static_cast<std::string*>(into) = values[0];
            return 1;
        };
        const int result = sqlite3_exec(m_database, sql.c_str(), first, &value, nullptr);
        if (result != SQLITE_OK && result != SQLITE_ABORT)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(m_database));
        return value;
    }
    /// Commits what it has done.
    void release() {
        if (sqlite3_get_autocommit(m_database) == 0) execute("COMMIT");
    }

private:
    sqlite3* m_database = nullptr;
};

}  // namespace tests
