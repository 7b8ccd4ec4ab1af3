#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/services/KeyValueStore.h"
#include "platform/storage/DatabaseFile.h"

struct sqlite3_stmt;

namespace platform {

/// The key-value store as one table of a database file that only its owner can read. A read that
/// fails gives the value known last, and every value is known from the start. A write that the file
/// does not take within a few milliseconds, as another program holds it or the disk is full, waits,
/// is reported to the log, and is tried again on the next write or retry. One that fails for a
/// reason that waiting cannot mend ends all saving: see `failure`.
class SqliteStore final : public engine::KeyValueStore {
public:
    /// Text that SQLite turns into a whole number without loss: it reads as either.
    struct Numeral {
        std::string text;
        int number = 0;
    };
    /// Empty for a key that is unwritten, or holds something else.
    using Value = std::variant<std::monostate, int, std::string, Numeral>;

    /// Opens the file by the rules of `DatabaseFile`, and reads it whole. Throws
    /// std::runtime_error, and leaves the file alone, if it cannot be opened, read or written, if
    /// its table is of another shape, or if it holds a whole number beyond an int's.
    explicit SqliteStore(const std::filesystem::path& file);

    /// Where a damaged file went, if there was one.
    const std::optional<std::filesystem::path>& setAside() const { return m_file.setAside(); }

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

    /// Why the file will take no more writes, if a write has failed for a reason that waiting
    /// cannot mend: a constraint, a trigger that aborts, a read-only file, anything but a file
    /// held by another program, a full disk or a passing fault of the disk. What waited then, and
    /// every later write, is kept in memory only.
    std::optional<std::string> failure();
    /// Called once, on the thread that wrote, when writing has failed so.
    void onFailure(std::function<void()> tell);

private:
    struct Close {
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

    /// Checks the table's shape, prepares the statements, and reads every value. Returns SQLite's
    /// result code.
    int accept(sqlite3* database, std::string& reason);
    /// Reads the key's value from the file: none if it has no row. Returns SQLite's result code,
    /// and leaves `value` as it was, if the file cannot be read, or holds a number beyond an int.
    /// The caller holds the mutex.
    int select(const std::string& key, Value& value);
    /// The value in the file, or the one that waits for it. The caller holds the mutex.
    const Value& known(const std::string& key);
    template <class T>
    T read(const std::string& key, const T& fallback);
    void write(const std::string& key, Value value);
    /// The game writes only whole numbers and text. Returns SQLite's result code. The caller holds
    /// the mutex.
    int upsert(const std::string& key, const Value& value);
    /// Writes all that waits in one transaction. The caller holds the mutex.
    bool save();
    /// Why the last step failed, naming the key where it was one of a key's.
    std::string errorAt(int result, const std::string& key) const;
    /// Logs that the key's value is not saved, and whether it will be.
    void reportUnsaved(const std::string& key) const;

    std::mutex m_mutex;
    Statement m_select;
    Statement m_upsert;
    std::map<std::string, Known> m_known;
    /// In the order asked; a write of a key replaces the one before it if no change lies between.
    std::vector<std::variant<Write, Change>> m_waiting;
    std::chrono::steady_clock::time_point m_lastTry;
    /// Why the last try failed; empty while nothing waits.
    std::string m_error;
    int m_troubles = 0;
    std::optional<std::string> m_failure;
    std::function<void()> m_tellFailure;
    /// Last, as its making reads the file into the members above. Its connection closes once the
    /// statements are finished.
    DatabaseFile m_file;
};

}  // namespace platform
