#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/services/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The key-value store as one table of a database file that only its owner can read. A read that
/// fails gives the value known last. A write that the file does not take within a few milliseconds
/// waits, is reported to the log, and is tried again on the next write or retry.
class SqliteStore final : public engine::KeyValueStore {
public:
    /// Text that SQLite turns into a whole number without loss: it reads as either.
    struct Numeral {
        std::string text;
        int number = 0;
    };
    /// Empty for a key that is unwritten, or holds something else.
    using Value = std::variant<std::monostate, int, std::string, Numeral>;

    /// Creates the file if need be, following links in the folders above it. One that SQLite
    /// finds to be no database or a damaged one, or a symbolic link, is set aside, and a new one
    /// begun. Throws std::runtime_error, and leaves the file alone, if it cannot be opened, read or
    /// written, or if its table is of another shape.
    explicit SqliteStore(const std::filesystem::path& file);

    /// Where a damaged file went, if there was one.
    const std::optional<std::filesystem::path>& setAside() const { return m_setAside; }

    int getInt(const std::string& key, int fallback) override;
    std::string getString(const std::string& key, const std::string& fallback) override;
    void setInt(const std::string& key, int value) override;
    void setString(const std::string& key, const std::string& value) override;
    void transact(const Change& change) override;
    /// At most every tenth of a second.
    void retryWaiting() override;

    /// Tries to write what waits now. Returns how many writes still wait.
    std::size_t saveWaiting();
    /// How many times writes have begun to wait.
    int troubles();

private:
    struct Close {
        void operator()(sqlite3* database) const;
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Close>;
    struct Known {
        Value value;
        bool unsaved = false;
    };
    struct Write {
        std::string key;
        Value value;
    };
    class InFile;
    class AsKnown;

    /// Returns SQLite's result code.
    int open(const std::filesystem::path& file);
    /// Why opening failed with this result, for the player.
    std::string reasonFor(int result) const;
    int prepare(const char* sql, Statement& statement);
    int checkIntegrity();
    void setAsideDamaged(const std::filesystem::path& file);
    /// Reads the key's value from the file: none if it has no row. Returns false, and leaves
    /// `value` as it was, if the file cannot be read. The caller holds the mutex.
    bool select(const std::string& key, Value& value);
    /// The value in the file, or the one that waits for it. The caller holds the mutex.
    const Value& known(const std::string& key);
    template <class T>
    T read(const std::string& key, const T& fallback);
    void write(const std::string& key, Value value);
    /// The game writes only whole numbers and text. The caller holds the mutex.
    bool upsert(const std::string& key, const Value& value);
    /// Writes all that waits in one transaction. The caller holds the mutex.
    bool save();

    std::mutex m_mutex;
    std::unique_ptr<sqlite3, Close> m_database;
    Statement m_select;
    Statement m_upsert;
    std::map<std::string, Known> m_known;
    /// In the order asked; a write of a key replaces the one before it if no change lies between.
    std::vector<std::variant<Write, Change>> m_waiting;
    std::chrono::steady_clock::time_point m_lastTry;
    /// Why the last try failed; empty while nothing waits.
    std::string m_error;
    int m_troubles = 0;
    std::optional<std::filesystem::path> m_setAside;
};

}  // namespace platform
