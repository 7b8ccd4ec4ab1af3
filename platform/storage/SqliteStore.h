#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "engine/services/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The key-value store as one table of a database file that only its owner can read. A read or
/// write that fails is reported to the log, and the game goes on with the value that it knew last.
class SqliteStore final : public engine::KeyValueStore {
public:
    /// Creates the file if need be. A damaged one is set aside, and a new one begun.
    /// Throws std::runtime_error if the file cannot be written.
    explicit SqliteStore(const std::filesystem::path& file);

    /// Where a damaged file went, if there was one.
    const std::optional<std::filesystem::path>& setAside() const { return m_setAside; }

    int getInt(const std::string& key, int fallback) override;
    std::string getString(const std::string& key, const std::string& fallback) override;
    void setInt(const std::string& key, int value) override;
    void setString(const std::string& key, const std::string& value) override;

private:
    struct Close {
        void operator()(sqlite3* database) const;
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Close>;
    /// Empty for a key that is unwritten, or holds something else.
    using Value = std::variant<std::monostate, int, std::string>;
    struct Known {
        Value value;
        bool unsaved = false;
    };

    /// Returns SQLite's result code.
    int open(const std::filesystem::path& file);
    int prepare(const char* sql, Statement& statement);
    int checkIntegrity();
    void setAsideDamaged(const std::filesystem::path& file);
    template <class T>
    T read(const std::string& key, const T& fallback);
    void write(const std::string& key, Value value);

    std::mutex m_mutex;
    std::unique_ptr<sqlite3, Close> m_database;
    Statement m_select;
    Statement m_upsert;
    std::map<std::string, Known> m_known;
    std::optional<std::filesystem::path> m_setAside;
};

}  // namespace platform
