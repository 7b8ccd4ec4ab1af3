#include "platform/storage/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/Log.h"
#include "platform/storage/PrivateFile.h"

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
constexpr const char* SET_UP =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;";
/// Also the value as a whole number, where SQLite turns it into one without loss: the value is
/// compared with numeric affinity, so the text '54321' and the real 54321.0 qualify, '12 apples'
/// and 1.5 do not.
constexpr const char* SELECT =
    "SELECT value, CASE WHEN CAST(value AS INTEGER) = value THEN CAST(value AS INTEGER) END "
    "FROM kv WHERE key = ?1";
/// Writing the value that is there already costs no trip to the disk.
constexpr const char* UPSERT =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2 "
    "WHERE value IS NOT ?2 OR typeof(value) IS NOT typeof(?2)";

/// Only what SQLite finds to be no database, or a damaged one, and a link in the file's place.
/// Anything else may pass, or be put right by the player, and the file is theirs.
bool meansSettingAside(int result, const fs::path& file) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           (result == SQLITE_CANTOPEN_SYMLINK && fs::is_symlink(fs::symlink_status(file)));
}

/// The file in its folder as the folder really is, so that a link above it, as with a home on
/// another disk, is followed, while the file itself is opened without following one.
fs::path inRealFolder(const fs::path& file) {
    std::error_code error;
    const fs::path folder = fs::canonical(file.has_parent_path() ? file.parent_path() : ".", error);
    if (error) throw std::runtime_error("cannot open " + file.string() + ": " + error.message());
    return folder / file.filename();
}

bool existsHere(const fs::path& file) { return fs::exists(fs::symlink_status(file)); }

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view textOf(sqlite3_stmt* row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0))};
}

using Value = SqliteStore::Value;
using Numeral = SqliteStore::Numeral;

/// The row's value, as `SELECT` gives it.
Value valueOf(sqlite3_stmt* row) {
    using Limits = std::numeric_limits<int>;
    constexpr int AS_NUMBER = 1;
    const bool isNumber = sqlite3_column_type(row, AS_NUMBER) == SQLITE_INTEGER;
    const auto number = static_cast<int>(std::clamp<sqlite3_int64>(
        sqlite3_column_int64(row, AS_NUMBER), Limits::min(), Limits::max()));
    switch (sqlite3_column_type(row, 0)) {
        case SQLITE_INTEGER: return number;
        case SQLITE_FLOAT: return isNumber ? Value(number) : Value();
        case SQLITE_TEXT: {
            std::string text(textOf(row));
            return isNumber ? Value(Numeral{std::move(text), number}) : Value(std::move(text));
        }
        default: return {};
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

}  // namespace

/// The store inside the transaction that writes what waits. After the first failure it does
/// nothing more, as SQLite may have ended the transaction by then.
class SqliteStore::InFile final : public ValueStore {
public:
    InFile(SqliteStore& store, std::vector<Write>& written) : m_store(store), m_written(written) {}

    bool failed() const { return m_failed; }

    Value get(const std::string& key) override {
        Value value;
        if (!m_failed) m_failed = !m_store.select(key, value);
        return value;
    }
    void put(const std::string& key, Value value) override {
        if (m_failed) return;
        m_failed = !m_store.upsert(key, value);
        if (!m_failed) m_written.push_back({key, std::move(value)});
    }

private:
    SqliteStore& m_store;
    std::vector<Write>& m_written;
    bool m_failed = false;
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

void SqliteStore::Close::operator()(sqlite3* database) const { sqlite3_close(database); }

void SqliteStore::Close::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStore::SqliteStore(const fs::path& file) {
    const fs::path real = inRealFolder(file);
    int result = open(real);
    if (meansSettingAside(result, real)) {
        setAsideDamaged(real);
        result = open(real);
    }
    if (result != SQLITE_OK) {
        throw std::runtime_error("cannot open " + file.string() + ": " + reasonFor(result));
    }
}

int SqliteStore::open(const fs::path& file) {
    if (!createForOwnerOnly(file)) return SQLITE_CANTOPEN_SYMLINK;
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    m_database.reset(database);
    // Extended, to tell a link that has taken the file's place since.
    int result = sqlite3_extended_errcode(database);
    if (result != SQLITE_OK) return result;
    result = sqlite3_busy_timeout(database, OPENING_PATIENCE_MS);
    if (result == SQLITE_OK) result = checkIntegrity();
    if (result == SQLITE_OK) result = sqlite3_exec(database, CREATE, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) result = prepare(SELECT, m_select);
    if (result == SQLITE_OK) result = prepare(UPSERT, m_upsert);
    if (result == SQLITE_OK) result = sqlite3_exec(database, SET_UP, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) result = sqlite3_busy_timeout(database, WRITING_PATIENCE_MS);
    return result;
}

std::string SqliteStore::reasonFor(int result) const {
    sqlite3* database = m_database.get();
    const std::string message = database != nullptr ? sqlite3_errmsg(database) : "";
    // Only the game's own statements can fail so, on a table that is not the game's.
    if ((result & 0xFF) == SQLITE_ERROR) {
        return "its table kv is not kv(key TEXT PRIMARY KEY, value): " + message;
    }
    const int systemError = database != nullptr ? sqlite3_system_errno(database) : 0;
    if (systemError != 0) return message + " (" + std::strerror(systemError) + ")";
    return message.empty() ? sqlite3_errstr(result) : message;
}

int SqliteStore::prepare(const char* sql, Statement& statement) {
    sqlite3_stmt* prepared = nullptr;
    const int result = sqlite3_prepare_v2(m_database.get(), sql, -1, &prepared, nullptr);
    statement.reset(prepared);
    return result;
}

int SqliteStore::checkIntegrity() {
    Statement check;
    int result = prepare("PRAGMA integrity_check(1)", check);
    if (result == SQLITE_OK) result = sqlite3_step(check.get());
    if (result != SQLITE_ROW) return result;
    return textOf(check.get()) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

void SqliteStore::setAsideDamaged(const fs::path& file) {
    // Closing would otherwise fold the log into the damaged file, and delete it.
    if (m_database)
        sqlite3_db_config(m_database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_select = nullptr;
    m_upsert = nullptr;
    m_database = nullptr;

    // A link is moved itself, and not what it points to.
    std::string name = file.string() + ".damaged";
    for (int number = 2; existsHere(name); ++number) {
        name = file.string() + ".damaged-" + std::to_string(number);
    }
    for (const char* suffix : {"-wal", "-shm", ""}) {
        if (existsHere(file.string() + suffix)) fs::rename(file.string() + suffix, name + suffix);
    }
    m_setAside = name;
}

bool SqliteStore::select(const std::string& key, Value& value) {
    sqlite3_stmt* select = m_select.get();
    bindText(select, 1, key);
    const int result = sqlite3_step(select);
    if (result == SQLITE_ROW) value = valueOf(select);
    if (result == SQLITE_DONE) value = {};
    sqlite3_reset(select);
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

const SqliteStore::Value& SqliteStore::known(const std::string& key) {
    Known& known = m_known[key];
    if (!known.unsaved && !select(key, known.value)) {
        engine::logError("cannot read \"%s\": %s", key.c_str(), sqlite3_errmsg(m_database.get()));
    }
    return known.value;
}

template <class T>
T SqliteStore::read(const std::string& key, const T& fallback) {
    const std::scoped_lock lock(m_mutex);
    return typed(known(key), fallback);
}

bool SqliteStore::upsert(const std::string& key, const Value& value) {
    sqlite3_stmt* upsert = m_upsert.get();
    bindText(upsert, 1, key);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert, 2, *number);
    } else {
        bindText(upsert, 2, std::get<std::string>(value));
    }
    const bool written = sqlite3_step(upsert) == SQLITE_DONE;
    sqlite3_reset(upsert);
    return written;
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
    if (!save()) engine::logError("cannot save \"%s\" yet: %s", key.c_str(), m_error.c_str());
}

void SqliteStore::transact(const Change& change) {
    const std::scoped_lock lock(m_mutex);
    m_waiting.emplace_back(change);
    if (save()) return;
    AsKnown asKnown(*this);
    change(asKnown);
    for (const std::string& key : asKnown.written())
        engine::logError("cannot save \"%s\" yet: %s", key.c_str(), m_error.c_str());
}

bool SqliteStore::save() {
    m_lastTry = Clock::now();
    if (m_waiting.empty()) return true;
    sqlite3* database = m_database.get();
    const auto execute = [database](const char* sql) {
        return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };

    std::vector<Write> written;
    InFile inFile(*this, written);
    bool saved = execute("BEGIN IMMEDIATE");
    for (auto waiting = m_waiting.begin(); saved && waiting != m_waiting.end(); ++waiting) {
        if (const Write* plain = std::get_if<Write>(&*waiting)) {
            inFile.put(plain->key, plain->value);
        } else {
            std::get<Change> (*waiting)(inFile);
        }
        saved = !inFile.failed();
    }
    if (saved) saved = execute("COMMIT");
    if (!saved) {
        if (m_error.empty()) ++m_troubles;
        m_error = sqlite3_errmsg(database);
        if (sqlite3_get_autocommit(database) == 0) execute("ROLLBACK");
        return false;
    }

    if (!m_error.empty()) engine::logLine("saved the %zu writes that waited", m_waiting.size());
    m_waiting.clear();
    m_error.clear();
    for (auto& [key, known] : m_known) known.unsaved = false;
    for (Write& write : written) m_known[write.key] = {std::move(write.value), false};
    return true;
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
