#include "platform/storage/SqliteStore.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/Log.h"
#include "platform/storage/TableShape.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Opening may wait for another program to finish with the file.
constexpr int OPENING_PATIENCE_MS = 2000;
/// Beyond this a write waits in memory instead, and the game goes on.
constexpr int WRITING_PATIENCE_MS = 5;
constexpr auto RETRY_INTERVAL = std::chrono::milliseconds(100);

constexpr std::array<Column, 2> KV_COLUMNS{{{"key", "TEXT", true}, {"value", "", false}}};
constexpr TableShape KV{"kv", "CREATE TABLE kv(key TEXT PRIMARY KEY, value)", KV_COLUMNS};
/// A rollback journal lasts as long as its transaction. A log beside the database would outlive
/// it, and belong to whatever file another program puts in its place while the game runs.
constexpr const char* SET_UP =
    "PRAGMA journal_mode = DELETE;"
    "PRAGMA synchronous = FULL;";
/// Also the value as a whole number, where SQLite turns it into one without loss: the value is
/// compared with numeric affinity, so the text '54321' and the real 54321.0 qualify, '12 apples'
/// and 1.5 do not.
constexpr const char* SELECT =
    "SELECT value, CASE WHEN CAST(value AS INTEGER) = value THEN CAST(value AS INTEGER) END "
    "FROM kv WHERE key = ?1";
/// The same for every key, which comes last.
constexpr const char* SELECT_ALL =
    "SELECT value, CASE WHEN CAST(value AS INTEGER) = value THEN CAST(value AS INTEGER) END, key "
    "FROM kv";
/// The same for a text of the game's, which has no affinity either, as the column has none.
constexpr const char* READ_TEXT =
    "SELECT ?1, CASE WHEN CAST(?1 AS INTEGER) = ?1 THEN CAST(?1 AS INTEGER) END";
/// Writing the value that is there already costs no trip to the disk.
constexpr const char* UPSERT =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2 "
    "WHERE value IS NOT ?2 OR typeof(value) IS NOT typeof(?2)";

/// A step of a change that met a value that is no number: no SQLite result code.
constexpr int REFUSED = -1;

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view textOf(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

/// What waiting can mend: another program that holds the file, a full disk, and a fault of the
/// disk, which may pass. A broken lock protocol is another program's doing too. A limit on the size
/// of files is the player's, and holds as long as the game runs.
bool passes(int result, int systemError) {
    const int primary = result & 0xFF;
    return systemError != EFBIG &&
           (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
            primary == SQLITE_IOERR || primary == SQLITE_PROTOCOL);
}

using Value = SqliteStore::Value;

static_assert(std::numeric_limits<int>::digits == 31, "the range below is an int's");
constexpr const char* BEYOND_AN_INT =
    "a whole number beyond the game's, which run from -2147483648 to 2147483647";

constexpr const char* NO_PLAIN_NUMBER =
    "a text that is no whole number that the game can count with";

Value numberValue(int number) {
    Value value;
    value.number = number;
    return value;
}

/// The row's value, as `SELECT` gives it, with the value first and its whole number second.
Value valueOf(sqlite3_stmt* row) {
    using Limits = std::numeric_limits<int>;
    constexpr int AS_NUMBER = 1;
    Value value;
    const int type = sqlite3_column_type(row, 0);
    if (type == SQLITE_TEXT) value.text = textOf(row, 0);
    if (sqlite3_column_type(row, AS_NUMBER) == SQLITE_INTEGER) {
        const sqlite3_int64 whole = sqlite3_column_int64(row, AS_NUMBER);
        if (whole >= Limits::min() && whole <= Limits::max()) {
            value.number = static_cast<int>(whole);
        } else {
            value.notANumber = BEYOND_AN_INT;
        }
        return value;
    }
    switch (type) {
        case SQLITE_FLOAT: {
            const double real = sqlite3_column_double(row, 0);
            const bool whole = !std::isfinite(real) || std::trunc(real) == real;
            value.notANumber =
                whole ? BEYOND_AN_INT : "a fraction, and the game counts in whole numbers";
            break;
        }
        case SQLITE_TEXT: value.notANumber = NO_PLAIN_NUMBER; break;
        case SQLITE_BLOB: value.notANumber = "a blob, and no number"; break;
        default: break;
    }
    return value;
}

}  // namespace

/// A store told by what it reads and writes, a value of either type at a time.
class SqliteStore::ValueStore : public engine::KeyValueStore {
public:
    explicit ValueStore(SqliteStore& store) : m_store(store) {}

    int getInt(const std::string& key, int fallback) override {
        const Value value = get(key);
        if (value.notANumber != nullptr) refused(key);
        return m_store.numberOf(key, value, fallback);
    }
    std::string getString(const std::string& key, const std::string& fallback) override {
        return get(key).text.value_or(fallback);
    }
    void setInt(const std::string& key, int value) override { put(key, numberValue(value)); }
    void setString(const std::string& key, const std::string& value) override {
        put(key, m_store.textValue(value));
    }
    void transact(const Change& change) override { change(*this); }

protected:
    virtual Value get(const std::string& key) = 0;
    virtual void put(const std::string& key, Value value) = 0;
    /// The change has asked for a value that is no number as a number.
    virtual void refused(const std::string& key) = 0;

    SqliteStore& m_store;
};

/// The store inside the transaction that writes what waits. After the first failure it does
/// nothing more, as SQLite may have ended the transaction by then.
class SqliteStore::InFile final : public ValueStore {
public:
    InFile(SqliteStore& store, std::vector<Write>& written)
        : ValueStore(store), m_written(written) {}

    bool failed() const { return m_result != SQLITE_OK; }
    /// SQLite's result code of the first failure, or `REFUSED`.
    int result() const { return m_result; }
    /// The key whose read or write failed.
    const std::string& failedKey() const { return m_key; }

    void put(const std::string& key, Value value) override {
        if (failed()) return;
        note(m_store.upsert(key, value), key);
        if (!failed()) m_written.push_back({key, std::move(value)});
    }

private:
    Value get(const std::string& key) override {
        Value value;
        if (!failed()) note(m_store.select(key, value), key);
        return value;
    }
    void refused(const std::string& key) override {
        if (!failed()) note(REFUSED, key);
    }

    void note(int result, const std::string& key) {
        m_result = result;
        if (failed()) m_key = key;
    }

    std::vector<Write>& m_written;
    int m_result = SQLITE_OK;
    std::string m_key;
};

/// What a change that has to wait does to the values that the game reads meanwhile.
class SqliteStore::AsKnown final : public ValueStore {
public:
    explicit AsKnown(SqliteStore& store) : ValueStore(store) {}

    const std::vector<std::string>& written() const { return m_written; }

private:
    Value get(const std::string& key) override { return m_store.known(key); }
    void put(const std::string& key, Value value) override {
        m_store.m_known[key] = {std::move(value), true};
        m_written.push_back(key);
    }
    // All saving has ended, and so nothing of this change will be.
    void refused(const std::string&) override {}

    std::vector<std::string> m_written;
};

void SqliteStore::Close::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStore::SqliteStore(const fs::path& file)
    : m_file(file, OPENING_PATIENCE_MS,
             [this](sqlite3* database, std::string& reason) { return accept(database, reason); }) {}

int SqliteStore::accept(sqlite3* database, std::string& reason) {
    // What a first try made of a file that has been set aside since is no use.
    m_known.clear();
    const auto prepare = [database](const char* sql, Statement& statement) {
        sqlite3_stmt* prepared = nullptr;
        const int result = sqlite3_prepare_v2(database, sql, -1, &prepared, nullptr);
        statement.reset(prepared);
        return result;
    };
    // Only the game's own statements can fail so, on a table that is not the game's.
    const auto onOurTable = [&reason, database](int result) {
        if ((result & 0xFF) == SQLITE_ERROR)
            reason = "its table kv cannot serve the game: " + std::string(sqlite3_errmsg(database));
        return result;
    };

    int result = prepareTable(database, KV, reason);
    Statement select;
    Statement upsert;
    Statement readText;
    Statement all;
    if (result == SQLITE_OK) result = onOurTable(prepare(SELECT, select));
    if (result == SQLITE_OK) result = onOurTable(prepare(UPSERT, upsert));
    if (result == SQLITE_OK) result = onOurTable(prepare(READ_TEXT, readText));
    if (result == SQLITE_OK) result = onOurTable(prepare(SELECT_ALL, all));

    // Every value is read now, so that one that cannot be read later is never taken for none.
    while (result == SQLITE_OK && (result = sqlite3_step(all.get())) == SQLITE_ROW) {
        m_known[std::string(textOf(all.get(), 2))] = {valueOf(all.get()), false};
        result = SQLITE_OK;
    }
    all = nullptr;
    if (result == SQLITE_DONE) result = sqlite3_exec(database, SET_UP, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) result = sqlite3_busy_timeout(database, WRITING_PATIENCE_MS);
    if (result != SQLITE_OK) return result;
    m_select = std::move(select);
    m_upsert = std::move(upsert);
    m_readText = std::move(readText);
    return SQLITE_OK;
}

int SqliteStore::select(const std::string& key, Value& value) {
    sqlite3_stmt* select = m_select.get();
    bindText(select, 1, key);
    int result = sqlite3_step(select);
    if (result == SQLITE_ROW) {
        value = valueOf(select);
        result = SQLITE_OK;
    } else if (result == SQLITE_DONE) {
        value = {};
        result = SQLITE_OK;
    }
    sqlite3_reset(select);
    return result;
}

Value SqliteStore::textValue(const std::string& text) {
    sqlite3_stmt* readText = m_readText.get();
    bindText(readText, 1, text);
    Value value;
    if (sqlite3_step(readText) == SQLITE_ROW) {
        value = valueOf(readText);
    } else {
        value.text = text;
        value.notANumber = NO_PLAIN_NUMBER;
    }
    sqlite3_reset(readText);
    return value;
}

const SqliteStore::Value& SqliteStore::known(const std::string& key) {
    Known& known = m_known[key];
    // Once saving has ended, the file is left alone, and the game is shown what it was shown.
    if (known.unsaved || !stillSaving()) return known.value;
    if (const int result = select(key, known.value); result != SQLITE_OK) {
        engine::logError("cannot read \"%s\": %s", key.c_str(), m_file.reasonFor(result).c_str());
    }
    return known.value;
}

int SqliteStore::numberOf(const std::string& key, const Value& value, int fallback) {
    if (value.notANumber != nullptr) {
        fail("cannot read " + m_file.path().string() + ": the value of \"" + key + "\" is " +
             value.notANumber);
    }
    return value.number.value_or(fallback);
}

int SqliteStore::upsert(const std::string& key, const Value& value) {
    sqlite3_stmt* upsert = m_upsert.get();
    bindText(upsert, 1, key);
    if (value.text) {
        bindText(upsert, 2, *value.text);
    } else {
        sqlite3_bind_int(upsert, 2, value.number.value_or(0));
    }
    const int result = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

void SqliteStore::write(const std::string& key, Value value) {
    // Blind writes of one key in one transaction: only the last counts.
    auto replaced = m_waiting.rbegin();
    for (; replaced != m_waiting.rend(); ++replaced) {
        const Write* earlier = std::get_if<Write>(&*replaced);
        if (earlier == nullptr || earlier->key == key) break;
    }
    if (replaced != m_waiting.rend() && std::holds_alternative<Write>(*replaced)) {
        std::get<Write>(*replaced).value = value;
    } else {
        m_waiting.emplace_back(Write{key, value});
    }
    m_known[key] = {std::move(value), true};
    if (!save()) reportUnsaved(key);
}

void SqliteStore::transact(const Change& change) {
    const std::scoped_lock lock(m_mutex);
    m_waiting.emplace_back(change);
    if (save()) return;
    AsKnown asKnown(*this);
    change(asKnown);
    for (const std::string& key : asKnown.written()) reportUnsaved(key);
}

void SqliteStore::reportUnsaved(const std::string& key) const {
    if (m_failure) {
        engine::logError("cannot save \"%s\": %s", key.c_str(), m_error.c_str());
    } else {
        engine::logError("cannot save \"%s\" yet: %s", key.c_str(), m_error.c_str());
    }
}

void SqliteStore::fail(std::string failure) {
    if (m_failure) return;
    if (m_error.empty()) m_error = failure;
    m_failure = std::move(failure);
    if (m_tellFailure) m_tellFailure();
}

bool SqliteStore::stillSaving() {
    if (m_failure) return false;
    const auto outOfReach = m_file.outOfReach();
    if (!outOfReach) return true;
    m_error = *outOfReach;
    fail("cannot save in " + m_file.path().string() + ": " + *outOfReach);
    return false;
}

bool SqliteStore::save() {
    m_lastTry = Clock::now();
    // What could not be written then cannot be now, and all that came after it waits behind it;
    // and what is written to a file that is no longer at its place is lost. A file that has gone
    // is no longer the player's saved game, and they should know, also with nothing to save.
    if (!stillSaving()) return false;
    if (m_waiting.empty()) return true;
    sqlite3* database = m_file.get();
    const auto execute = [database](const char* sql) {
        return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    };

    std::vector<Write> written;
    InFile inFile(*this, written);
    int result = execute("BEGIN IMMEDIATE");
    for (auto waiting = m_waiting.begin(); result == SQLITE_OK && waiting != m_waiting.end();
         ++waiting) {
        if (const Write* plain = std::get_if<Write>(&*waiting)) {
            inFile.put(plain->key, plain->value);
        } else {
            std::get<Change> (*waiting)(inFile);
        }
        result = inFile.result();
    }
    if (result == SQLITE_OK) result = execute("COMMIT");
    if (result != SQLITE_OK) {
        const int systemError = m_file.systemError(result);
        if (m_error.empty()) ++m_troubles;
        if (result != REFUSED) m_error = m_file.reasonFor(result);
        if (sqlite3_get_autocommit(database) == 0) execute("ROLLBACK");
        // A value that is no number has ended saving already.
        if (result != REFUSED && !passes(result, systemError)) {
            const std::string& key = inFile.failedKey();
            fail("cannot save " + (key.empty() ? "" : "\"" + key + "\" ") + "in " +
                 m_file.path().string() + ": " + m_error);
        }
        return false;
    }

    if (!m_error.empty()) engine::logLine("saved the %zu writes that waited", m_waiting.size());
    m_waiting.clear();
    m_error.clear();
    for (auto& [key, known] : m_known) known.unsaved = false;
    for (Write& write : written) m_known[write.key] = {std::move(write.value), false};
    return true;
}

std::optional<std::string> SqliteStore::failure() {
    const std::scoped_lock lock(m_mutex);
    return m_failure;
}

void SqliteStore::onFailure(std::function<void()> tell) {
    const std::scoped_lock lock(m_mutex);
    m_tellFailure = std::move(tell);
}

void SqliteStore::retryWaiting() {
    const std::scoped_lock lock(m_mutex);
    if (!m_waiting.empty() && Clock::now() - m_lastTry >= RETRY_INTERVAL) save();
}

std::size_t SqliteStore::saveWaiting() {
    const std::scoped_lock lock(m_mutex);
    save();
    return m_waiting.size();
}

int SqliteStore::troubles() {
    const std::scoped_lock lock(m_mutex);
    return m_troubles;
}

int SqliteStore::getInt(const std::string& key, int fallback) {
    const std::scoped_lock lock(m_mutex);
    return numberOf(key, known(key), fallback);
}

std::string SqliteStore::getString(const std::string& key, const std::string& fallback) {
    const std::scoped_lock lock(m_mutex);
    return known(key).text.value_or(fallback);
}

void SqliteStore::setInt(const std::string& key, int value) {
    const std::scoped_lock lock(m_mutex);
    write(key, numberValue(value));
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    const std::scoped_lock lock(m_mutex);
    write(key, textValue(value));
}

}  // namespace platform
