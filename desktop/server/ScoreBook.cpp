/*
 * Keeps finished games in an SQLite table and ranks them through a view. Each public member locks
 * the mutex, gets the connection from database(), which opens the file if need be, and runs its
 * SQL through a Query. prepareList sets up the table, the ranking view and the trigger that limits
 * the table's size whenever the file is opened. Players appear in the file only as digests, so
 * record and find both hash the key before they look for it. Failures surface as
 * std::runtime_error.
 */
#include "desktop/server/ScoreBook.h"

#include <openssl/sha.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <span>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"
#include "platform/storage/TableShape.h"

namespace desktop {
namespace {

constexpr int BUSY_TIMEOUT_MS = 2000;
constexpr std::size_t KEY_BYTES = 16;

// A player is known by the digest of their key, so the file gives no key away.
constexpr const char* CREATE_SCORES =
    "CREATE TABLE scores(id INTEGER PRIMARY KEY, player TEXT NOT NULL, points INTEGER NOT NULL, "
    "played_at INTEGER NOT NULL)";
// Describes the same four columns as CREATE_SCORES, so a change to one needs the same change in
// the other.
constexpr std::array<platform::Column, 4> SCORE_COLUMNS{{{"id", "INTEGER", true, true},
                                                         {"player", "TEXT", false},
                                                         {"points", "INTEGER", false},
                                                         {"played_at", "INTEGER", false}}};
constexpr platform::TableShape SCORES{"scores", CREATE_SCORES, SCORE_COLUMNS};
// Equal points share a place and the next place is skipped: 50, 50 and 30 points rank 1, 1 and 3.
// The view is made anew at each opening, so a changed definition also reaches files that exist
// already.
constexpr const char* RANKED =
    "DROP VIEW IF EXISTS ranked;"
    "CREATE VIEW ranked AS SELECT *, rank() OVER (ORDER BY points DESC) AS place FROM scores;";

/// Each game that comes in pushes out those that are neither among the best nor among the latest,
/// so that no number of posts can fill the disk. The game just posted stays, for its page.
std::string keepingFew() {
    // The two lists may overlap, so at most 1100 games remain. The newest id is among those kept,
    // and SQLite numbers a new row one above the highest, so sorting by id means sorting by
    // arrival.
    return "DROP TRIGGER IF EXISTS keep_few;"
           "CREATE TRIGGER keep_few AFTER INSERT ON scores BEGIN"
           "    DELETE FROM scores"
           "    WHERE id NOT IN (SELECT id FROM scores ORDER BY points DESC, id LIMIT " +
           std::to_string(ScoreBook::BEST_KEPT) +
           ")"
           "    AND id NOT IN (SELECT id FROM scores ORDER BY id DESC LIMIT " +
           std::to_string(ScoreBook::LATEST_KEPT) +
           ");"
           "END;";
}

/// One SQL statement with its parameters bound.
class Query {
public:
    template <typename... Values>
    Query(sqlite3* database, const char* sql, const Values&... values) : m_database(database) {
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr));
        m_statement.reset(statement);
        // SQLite counts parameters from 1, and the fold over the comma runs from left to right, so
        // the values must come in the order of the question marks.
        [[maybe_unused]] int index = 0;
        (bind(++index, values), ...);
    }

    /// Runs on to the next row; false if there is none.
    bool next() {
        const int result = sqlite3_step(m_statement.get());
        if (result != SQLITE_ROW && result != SQLITE_DONE) check(result);
        return result == SQLITE_ROW;
    }

    // Columns count from 0, and there is a row to read only after next() has returned true.
    [[nodiscard]] std::int64_t number(int column) const {
        return sqlite3_column_int64(m_statement.get(), column);
    }

private:
    void bind(int index, std::int64_t number) {
        check(sqlite3_bind_int64(m_statement.get(), index, number));
    }

    void bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT has SQLite copy the text. The digest passed in is often a temporary
        // that is gone before next() runs the statement.
        check(sqlite3_bind_text(m_statement.get(), index, text.c_str(), -1, SQLITE_TRANSIENT));
    }

    void check(int result) const {
        if (result != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(m_database));
    }

    sqlite3* m_database;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> m_statement{nullptr, sqlite3_finalize};
};

/// Reads a row of id, points, place and played_at.
Score scoreOf(const Query& row) {
    return {row.number(0), row.number(1), static_cast<int>(row.number(2)), row.number(3)};
}

/// Checks the list's table and makes what the game adds to it, all in one transaction, so that a
/// file that cannot serve is left as it was.
int prepareList(sqlite3* database, std::string& reason) {
    const auto execute = [database](const char* sql) {
        return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
    };
    // This has to come before BEGIN, as SQLite does not change the setting within a transaction.
    int result = execute("PRAGMA synchronous = FULL");
    // IMMEDIATE takes the write lock at once. If that fails, nothing has been changed and there is
    // no transaction to roll back, hence the early return below.
    if (result == SQLITE_OK) result = execute("BEGIN IMMEDIATE");
    if (result != SQLITE_OK) return result;
    result = platform::prepareTable(database, SCORES, reason);
    if (result == SQLITE_OK) result = execute(RANKED);
    if (result == SQLITE_OK) result = execute(keepingFew().c_str());
    if (result == SQLITE_OK) result = execute("COMMIT");
    if (result != SQLITE_OK) {
        // Read before ROLLBACK, which would replace the connection's error message.
        if (reason.empty()) reason = sqlite3_errmsg(database);
        execute("ROLLBACK");
    }
    return result;
}

std::string hex(std::span<const unsigned char> bytes) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        // The high half goes first, so byte 175 becomes "af", and a key of 16 bytes has 32 digits.
        text += DIGITS[byte / DIGITS.size()];
        text += DIGITS[byte % DIGITS.size()];
    }
    return text;
}

std::string newKey() {
    std::array<unsigned char, KEY_BYTES> bytes{};
    if (getentropy(bytes.data(), bytes.size()) != 0) throw std::runtime_error("no random numbers");
    return hex(bytes);
}

std::string playerOf(const std::string& key) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    if (SHA256(bytes, key.size(), digest.data()) == nullptr) throw std::runtime_error("no SHA-256");
    return hex(digest);
}

}  // namespace

ScoreBook::ScoreBook(std::filesystem::path file) : m_file(std::move(file)) {}

std::string ScoreBook::record(const std::string& userKey, int points) {
    const std::lock_guard lock(m_mutex);
    // A key counts as issued here while a game of its player is still in the table. An empty or
    // made-up key, or one whose games have all been pushed out, is replaced by a new one, so
    // callers must go on with the key returned.
    const bool known =
        Query(database(), "SELECT 1 FROM scores WHERE player = ?", playerOf(userKey)).next();
    std::string key = known ? userKey : newKey();
    Query(database(), "INSERT INTO scores(player, points, played_at) VALUES(?, ?, ?)",
          playerOf(key), points, std::time(nullptr))
        .next();
    return key;
}

std::optional<Score> ScoreBook::find(const std::string& userKey, int points) {
    const std::lock_guard lock(m_mutex);
    // The view ranks the whole table before this WHERE picks out the player, so the place is among
    // everyone's games.
    Query query(database(),
                "SELECT id, points, place, played_at FROM ranked "
                "WHERE player = ? AND points = ? ORDER BY id DESC LIMIT 1",
                playerOf(userKey), points);
    if (!query.next()) return std::nullopt;
    return scoreOf(query);
}

std::vector<Score> ScoreBook::best(int count) {
    const std::lock_guard lock(m_mutex);
    Query query(database(),
                "SELECT id, points, place, played_at FROM ranked ORDER BY place, id LIMIT ?",
                count);
    std::vector<Score> scores;
    while (query.next()) scores.push_back(scoreOf(query));
    return scores;
}

int ScoreBook::gameCount() {
    const std::lock_guard lock(m_mutex);
    Query query(database(), "SELECT count(*) FROM scores");
    query.next();
    return static_cast<int>(query.number(0));
}

// The caller must hold m_mutex. The pointer is good only until the next call, which may close this
// connection and open another.
sqlite3* ScoreBook::database() {
    if (m_database) {
        const auto outOfReach = m_database->outOfReach();
        if (!outOfReach) return m_database->get();
        // The list is what the file at its place holds, if that can serve.
        engine::logError("the score list is opened again, as %s", outOfReach->c_str());
        m_database.reset();
    }

    std::filesystem::create_directories(m_file.parent_path());
    // If opening throws, m_database stays empty and the next use tries again.
    m_database.emplace(m_file, BUSY_TIMEOUT_MS, prepareList);
    if (const auto& damaged = m_database->setAside()) {
        engine::logError("the score list was damaged; it is kept as %s", damaged->c_str());
    }
    return m_database->get();
}

}  // namespace desktop
