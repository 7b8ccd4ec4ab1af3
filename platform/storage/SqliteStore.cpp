#include "platform/storage/SqliteStore.h"

#include <sqlite3.h>

#include <limits>
#include <string_view>

#include "engine/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Opening may wait for another program to finish with the file.
constexpr int OPENING_PATIENCE_MS = 2000;
/// Beyond this a write waits in memory instead, and the game goes on.
constexpr int WRITING_PATIENCE_MS = 5;
constexpr auto RETRY_INTERVAL = std::chrono::milliseconds(100);

/// A table of another shape is refused before anything in the file is changed.
constexpr const char* CREATE = "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value)";
constexpr const char* NOT_OURS = "its table kv is not kv(key TEXT PRIMARY KEY, value): ";
/// Each column's name, type, whether it must be given a value, and its place in the primary key.
constexpr const char* COLUMNS =
    "SELECT lower(name), upper(type), \"notnull\" AND dflt_value IS NULL, pk "
    "FROM pragma_table_info('kv')";
constexpr const char* SET_UP =
    "PRAGMA journal_mode = WAL;"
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
/// Writing the value that is there already costs no trip to the disk.
constexpr const char* UPSERT =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2 "
    "WHERE value IS NOT ?2 OR typeof(value) IS NOT typeof(?2)";

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view textOf(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

/// What waiting can mend: another program that holds the file, a full disk, and a fault of the
/// disk, which may pass. A broken lock protocol is another program's doing too.
bool passes(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
           primary == SQLITE_IOERR || primary == SQLITE_PROTOCOL;
}

/// Why the table kv cannot serve the game, if it cannot: its key must be text and the whole
/// primary key, and each column beside key and value must fill itself.
std::optional<std::string> columnTrouble(sqlite3_stmt* columns) {
    bool hasKey = false;
    bool hasValue = false;
    std::optional<std::string> trouble;
    while (!trouble && sqlite3_step(columns) == SQLITE_ROW) {
        const std::string name(textOf(columns, 0));
        const std::string type(textOf(columns, 1));
        const bool mustBeGiven = sqlite3_column_int(columns, 2) != 0;
        const bool inPrimaryKey = sqlite3_column_int(columns, 3) != 0;
        if (name == "key") {
            hasKey = true;
            if (type != "TEXT") trouble = "its key is " + (type.empty() ? "of no type" : type);
            if (!inPrimaryKey) trouble = "its key is not its primary key";
        } else if (inPrimaryKey) {
            trouble = "its primary key holds " + name;
        } else if (name == "value") {
            hasValue = true;
        } else if (mustBeGiven) {
            trouble = "its column " + name + " must be given a value, which the game has not";
        }
    }
    if (!trouble && !hasKey) trouble = "it has no column key";
    if (!trouble && !hasValue) trouble = "it has no column value";
    return trouble;
}

using Value = SqliteStore::Value;
using Numeral = SqliteStore::Numeral;

/// The row's value, as `SELECT` gives it; none for a whole number beyond an int, which would
/// otherwise be cut down, and written back so.
std::optional<Value> valueOf(sqlite3_stmt* row) {
    using Limits = std::numeric_limits<int>;
    constexpr int AS_NUMBER = 1;
    const bool isNumber = sqlite3_column_type(row, AS_NUMBER) == SQLITE_INTEGER;
    const sqlite3_int64 whole = sqlite3_column_int64(row, AS_NUMBER);
    if (isNumber && (whole < Limits::min() || whole > Limits::max())) return std::nullopt;
    const auto number = static_cast<int>(whole);
    switch (sqlite3_column_type(row, 0)) {
        case SQLITE_INTEGER: return number;
        case SQLITE_FLOAT: return isNumber ? Value(number) : Value();
        case SQLITE_TEXT: {
            std::string text(textOf(row, 0));
            return isNumber ? Value(Numeral{std::move(text), number}) : Value(std::move(text));
        }
        default: return Value();
    }
}

/// A value of the other type than asked reads as the fallback.
int typed(const Value& value, int fallback) {
    if (const int* number = std::get_if<int>(&value)) return *number;
    if (const Numeral* numeral = std::get_if<Numeral>(&value)) return numeral->number;
    return fallback;
}

std::string typed(const Value& value, const std::string& fallback) {
    if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    if (const Numeral* numeral = std::get_if<Numeral>(&value)) return numeral->text;
    return fallback;
}

/// A store told by what it reads and writes, a value of either type at a time.
class ValueStore : public engine::KeyValueStore {
public:
    int getInt(const std::string& key, int fallback) override { return typed(get(key), fallback); }
    std::string getString(const std::string& key, const std::string& fallback) override {
        return typed(get(key), fallback);
    }
    void setInt(const std::string& key, int value) override { put(key, value); }
    void setString(const std::string& key, const std::string& value) override { put(key, value); }
    void transact(const Change& change) override { change(*this); }

    virtual Value get(const std::string& key) = 0;
    virtual void put(const std::string& key, Value value) = 0;
};

std::string outOfRange(const std::string& key) {
    using Limits = std::numeric_limits<int>;
    return "the value of \"" + key + "\" is a whole number beyond the game's, which run from " +
           std::to_string(Limits::min()) + " to " + std::to_string(Limits::max());
}

}  // namespace

/// The store inside the transaction that writes what waits. After the first failure it does
/// nothing more, as SQLite may have ended the transaction by then.
class SqliteStore::InFile final : public ValueStore {
public:
    InFile(SqliteStore& store, std::vector<Write>& written) : m_store(store), m_written(written) {}

    bool failed() const { return m_result != SQLITE_OK; }
    /// SQLite's result code of the first failure.
    int result() const { return m_result; }
    /// The key whose read or write failed.
    const std::string& failedKey() const { return m_key; }

    Value get(const std::string& key) override {
        Value value;
        if (!failed()) note(m_store.select(key, value), key);
        return value;
    }
    void put(const std::string& key, Value value) override {
        if (failed()) return;
        note(m_store.upsert(key, value), key);
        if (!failed()) m_written.push_back({key, std::move(value)});
    }

private:
    void note(int result, const std::string& key) {
        m_result = result;
        if (failed()) m_key = key;
    }

    SqliteStore& m_store;
    std::vector<Write>& m_written;
    int m_result = SQLITE_OK;
    std::string m_key;
};

/// What a change that has to wait does to the values that the game reads meanwhile.
class SqliteStore::AsKnown final : public ValueStore {
public:
    explicit AsKnown(SqliteStore& store) : m_store(store) {}

    const std::vector<std::string>& written() const { return m_written; }

    Value get(const std::string& key) override { return m_store.known(key); }
    void put(const std::string& key, Value value) override {
        m_store.m_known[key] = {std::move(value), true};
        m_written.push_back(key);
    }

private:
    SqliteStore& m_store;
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
            reason = NOT_OURS + std::string(sqlite3_errmsg(database));
        return result;
    };

    Statement columns;
    int result = onOurTable(sqlite3_exec(database, CREATE, nullptr, nullptr, nullptr));
    if (result == SQLITE_OK) result = onOurTable(prepare(COLUMNS, columns));
    if (result == SQLITE_OK) {
        if (const auto trouble = columnTrouble(columns.get())) {
            reason = NOT_OURS + *trouble;
            return SQLITE_ERROR;
        }
    }
    Statement select;
    Statement upsert;
    Statement all;
    if (result == SQLITE_OK) result = onOurTable(prepare(SELECT, select));
    if (result == SQLITE_OK) result = onOurTable(prepare(UPSERT, upsert));
    if (result == SQLITE_OK) result = onOurTable(prepare(SELECT_ALL, all));

    // Every value is read now, so that one that cannot be read later is never taken for none, and
    // before anything is changed, as a number beyond an int refuses the file.
    while (result == SQLITE_OK && (result = sqlite3_step(all.get())) == SQLITE_ROW) {
        const std::string key(textOf(all.get(), 2));
        if (const auto value = valueOf(all.get())) {
            m_known[key] = {*value, false};
            result = SQLITE_OK;
        } else {
            reason = outOfRange(key);
            result = SQLITE_RANGE;
        }
    }
    all = nullptr;
    if (result == SQLITE_DONE) result = sqlite3_exec(database, SET_UP, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) result = sqlite3_busy_timeout(database, WRITING_PATIENCE_MS);
    if (result != SQLITE_OK) return result;
    m_select = std::move(select);
    m_upsert = std::move(upsert);
    return SQLITE_OK;
}

int SqliteStore::select(const std::string& key, Value& value) {
    sqlite3_stmt* select = m_select.get();
    bindText(select, 1, key);
    int result = sqlite3_step(select);
    if (result == SQLITE_ROW) {
        const auto read = valueOf(select);
        if (read) value = *read;
        result = read ? SQLITE_OK : SQLITE_RANGE;
    } else if (result == SQLITE_DONE) {
        value = {};
        result = SQLITE_OK;
    }
    sqlite3_reset(select);
    return result;
}

std::string SqliteStore::errorAt(int result, const std::string& key) const {
    if (result == SQLITE_RANGE) return outOfRange(key);
    return sqlite3_errmsg(m_file.get());
}

const SqliteStore::Value& SqliteStore::known(const std::string& key) {
    Known& known = m_known[key];
    if (known.unsaved) return known.value;
    if (const int result = select(key, known.value); result != SQLITE_OK) {
        engine::logError("cannot read \"%s\": %s", key.c_str(), errorAt(result, key).c_str());
    }
    return known.value;
}

template <class T>
T SqliteStore::read(const std::string& key, const T& fallback) {
    const std::scoped_lock lock(m_mutex);
    return typed(known(key), fallback);
}

int SqliteStore::upsert(const std::string& key, const Value& value) {
    sqlite3_stmt* upsert = m_upsert.get();
    bindText(upsert, 1, key);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert, 2, *number);
    } else {
        bindText(upsert, 2, std::get<std::string>(value));
    }
    const int result = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

void SqliteStore::write(const std::string& key, Value value) {
    const std::scoped_lock lock(m_mutex);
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

bool SqliteStore::save() {
    m_lastTry = Clock::now();
    if (m_waiting.empty()) return true;
    // What could not be written then cannot be now, and all that came after it waits behind it.
    if (m_failure) return false;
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
        if (m_error.empty()) ++m_troubles;
        m_error = errorAt(result, inFile.failedKey());
        if (sqlite3_get_autocommit(database) == 0) execute("ROLLBACK");
        if (!passes(result)) {
            const std::string key = inFile.failedKey();
            m_failure = "cannot save " + (key.empty() ? "" : "\"" + key + "\" ") + "in " +
                        m_file.path().string() + ": " + m_error;
            if (m_tellFailure) m_tellFailure();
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

int SqliteStore::getInt(const std::string& key, int fallback) { return read(key, fallback); }

std::string SqliteStore::getString(const std::string& key, const std::string& fallback) {
    return read(key, fallback);
}

void SqliteStore::setInt(const std::string& key, int value) { write(key, value); }

void SqliteStore::setString(const std::string& key, const std::string& value) { write(key, value); }

}  // namespace platform
