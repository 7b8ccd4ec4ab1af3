#include "platform/storage/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/Log.h"
#include "platform/storage/PrivateFile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int BUSY_TIMEOUT_MS = 2000;

constexpr const char* SET_UP =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value);";
constexpr const char* SELECT = "SELECT value FROM kv WHERE key = ?1";
/// Writing the value that is there already costs no trip to the disk.
constexpr const char* UPSERT =
    "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2 "
    "WHERE value IS NOT ?2 OR typeof(value) IS NOT typeof(?2)";

/// A plain error can only come from our own statements not fitting the file's table.
bool meansDamage(int result) {
    return result == SQLITE_CORRUPT || result == SQLITE_NOTADB || result == SQLITE_ERROR;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view textOf(sqlite3_stmt* row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0))};
}

std::variant<std::monostate, int, std::string> valueOf(sqlite3_stmt* row) {
    using Limits = std::numeric_limits<int>;
    switch (sqlite3_column_type(row, 0)) {
        case SQLITE_INTEGER:
            return static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_column_int64(row, 0),
                                                              Limits::min(), Limits::max()));
        case SQLITE_TEXT: return std::string(textOf(row));
        default: return {};
    }
}

}  // namespace

void SqliteStore::Close::operator()(sqlite3* database) const { sqlite3_close(database); }

void SqliteStore::Close::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStore::SqliteStore(const fs::path& file) {
    int result = open(file);
    if (meansDamage(result)) {
        setAsideDamaged(file);
        result = open(file);
    }
    if (result != SQLITE_OK) {
        throw std::runtime_error("cannot write " + file.string() + ": " + sqlite3_errstr(result));
    }
}

int SqliteStore::open(const fs::path& file) {
    createForOwnerOnly(file);
    sqlite3* database = nullptr;
    int result = sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
    m_database.reset(database);
    if (result == SQLITE_OK) result = sqlite3_busy_timeout(database, BUSY_TIMEOUT_MS);
    if (result == SQLITE_OK) result = checkIntegrity();
    if (result == SQLITE_OK) result = sqlite3_exec(database, SET_UP, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) result = prepare(SELECT, m_select);
    if (result == SQLITE_OK) result = prepare(UPSERT, m_upsert);
    return result;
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
    sqlite3_db_config(m_database.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    m_select = nullptr;
    m_upsert = nullptr;
    m_database = nullptr;

    std::string name = file.string() + ".damaged";
    for (int number = 2; fs::exists(name); ++number) {
        name = file.string() + ".damaged-" + std::to_string(number);
    }
    for (const char* suffix : {"-wal", "-shm", ""}) {
        if (fs::exists(file.string() + suffix)) fs::rename(file.string() + suffix, name + suffix);
    }
    m_setAside = name;
}

template <class T>
T SqliteStore::read(const std::string& key, const T& fallback) {
    const std::scoped_lock lock(m_mutex);
    Known& known = m_known[key];
    if (!known.unsaved) {
        sqlite3_stmt* select = m_select.get();
        bindText(select, 1, key);
        switch (sqlite3_step(select)) {
            case SQLITE_ROW: known.value = valueOf(select); break;
            case SQLITE_DONE: known.value = {}; break;
            default:
                engine::logError("cannot read \"%s\": %s", key.c_str(),
                                 sqlite3_errmsg(m_database.get()));
        }
        sqlite3_reset(select);
    }
    const T* value = std::get_if<T>(&known.value);
    return value != nullptr ? *value : fallback;
}

void SqliteStore::write(const std::string& key, Value value) {
    const std::scoped_lock lock(m_mutex);
    sqlite3_stmt* upsert = m_upsert.get();
    bindText(upsert, 1, key);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert, 2, *number);
    } else {
        bindText(upsert, 2, std::get<std::string>(value));
    }
    const bool saved = sqlite3_step(upsert) == SQLITE_DONE;
    if (!saved)
        engine::logError("cannot save \"%s\": %s", key.c_str(), sqlite3_errmsg(m_database.get()));
    sqlite3_reset(upsert);
    m_known[key] = {std::move(value), !saved};
}

int SqliteStore::getInt(const std::string& key, int fallback) { return read(key, fallback); }

std::string SqliteStore::getString(const std::string& key, const std::string& fallback) {
    return read(key, fallback);
}

void SqliteStore::setInt(const std::string& key, int value) { write(key, value); }

void SqliteStore::setString(const std::string& key, const std::string& value) { write(key, value); }

}  // namespace platform
