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
///
/// A value is read as a number only if it is a whole one that an int holds, or a text or a real
/// that SQLite makes one without loss. Anything else that is asked for as a number (a fraction, a
/// text such as '5e4', a blob, a number beyond an int) ends all saving too, so that it is never
/// taken for the fallback and written over; as a text, it reads as it is.
class SqliteStore final : public engine::KeyValueStore {
public:
    /// A value as the file holds it.
    struct Value {
        /// Set for a text.
        std::optional<std::string> text;
        /// Set for a value that reads as a number.
        std::optional<int> number;
        /// What a value that holds something, but reads as no number, is instead.
        const char* notANumber = nullptr;
    };

    /// Opens the file by the rules of `DatabaseFile`, and reads it whole. Throws
    /// std::runtime_error, and leaves the file alone, if it cannot be opened, read or written, or
    /// if its table is of another shape.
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

    /// Tries to write what waits now, as the game closes the store. Returns how many writes still
    /// wait.
    std::size_t saveWaiting();
    /// How many times writes have begun to wait.
    int troubles();

    /// Why the file will take no more writes, if a write has failed for a reason that waiting
    /// cannot mend (a constraint, a trigger that aborts, a read-only file, a limit on the size of
    /// files: anything but a file held by another program, a full disk or a passing fault of the
    /// disk), if a value asked for as a number is none, or if another program has removed the file
    /// or put another in its place, or put what is no plain file in the place of one of SQLite's
    /// side files. What waited then, and every later write, is kept in memory only, and the file at
    /// the store's place is not touched again.
    std::optional<std::string> failure();
    /// Called once, on the thread that wrote or read, when writing has failed so.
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
    class ValueStore;
    class InFile;
    class AsKnown;

    /// Checks the table's shape, prepares the statements, and reads every value. Returns SQLite's
    /// result code.
    int accept(sqlite3* database, std::string& reason);
    /// Reads the key's value from the file: none if it has no row. Returns SQLite's result code,
    /// and leaves `value` as it was, if the file cannot be read. The caller holds the mutex.
    int select(const std::string& key, Value& value);
    /// The value in the file, or the one that waits for it. The caller holds the mutex.
    const Value& known(const std::string& key);
    /// The value as a number, or the fallback for none; one that holds something else ends all
    /// saving. The caller holds the mutex.
    int numberOf(const std::string& key, const Value& value, int fallback);
    /// A text as SQLite would read it back. The caller holds the mutex.
    Value textValue(const std::string& text);
    /// The caller holds the mutex.
    void write(const std::string& key, Value value);
    /// The game writes only whole numbers and text. Returns SQLite's result code. The caller holds
    /// the mutex.
    int upsert(const std::string& key, const Value& value);
    /// Writes all that waits in one transaction, once it has seen that saving may go on. The caller
    /// holds the mutex.
    bool save();
    /// False once all saving has ended: after a failure, or now, as the file is out of SQLite's
    /// reach. The file is not to be touched then. The caller holds the mutex.
    bool stillSaving();
    /// Ends all saving for this reason, and tells so. The caller holds the mutex.
    void fail(std::string failure);
    /// Logs that the key's value is not saved, and whether it will be.
    void reportUnsaved(const std::string& key) const;

    std::mutex m_mutex;
    Statement m_select;
    Statement m_upsert;
    Statement m_readText;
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
