#include "platform/storage/TableShape.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

/// What kind of thing goes by the name: "table", "view", ... Empty if nothing does.
constexpr const char* KIND = "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE";
/// Each column's name, type, whether it must be given a value, and its place in the primary key.
constexpr const char* COLUMNS =
    "SELECT lower(name), upper(type), \"notnull\" AND dflt_value IS NULL, pk "
    "FROM pragma_table_info(?1)";

/// Whether the table is made WITHOUT ROWID, and whether its primary key has an index of its own.
/// Neither numbers the rows: the first needs a value for each, and the second, an INTEGER PRIMARY
/// KEY DESC, is a column like any other, which SQLite leaves empty.
constexpr const char* NUMBERING =
    "SELECT (SELECT wr FROM pragma_table_list(?1)), "
    "EXISTS (SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk')";

std::string_view textOf(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

int prepare(sqlite3* database, const char* sql, std::string_view name, Statement& statement) {
    sqlite3_stmt* prepared = nullptr;
    int result = sqlite3_prepare_v2(database, sql, -1, &prepared, nullptr);
    statement.reset(prepared);
    if (result == SQLITE_OK) {
        result =
            sqlite3_bind_text64(prepared, 1, name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    return result;
}

/// The table as the game would make it, to tell the player what it should be.
std::string definitionOf(const TableShape& table) {
    std::string text = std::string(table.name) + "(";
    for (const Column& column : table.columns) {
        if (&column != table.columns.data()) text += ", ";
        text += column.name;
        if (!column.type.empty()) text += " " + std::string(column.type);
        if (column.primaryKey) text += " PRIMARY KEY";
    }
    return text + ")";
}

/// Steps through the table's columns. Returns SQLite's result code; `trouble` says why the table
/// cannot serve, if it cannot.
int checkColumns(sqlite3_stmt* columns, const TableShape& table,
                 std::optional<std::string>& trouble) {
    std::vector<bool> found(table.columns.size());
    int result = SQLITE_ROW;
    while (!trouble && (result = sqlite3_step(columns)) == SQLITE_ROW) {
        const std::string name(textOf(columns, 0));
        const std::string type(textOf(columns, 1));
        const bool mustBeGiven = sqlite3_column_int(columns, 2) != 0;
        const bool inPrimaryKey = sqlite3_column_int(columns, 3) != 0;
        const auto expected = std::ranges::find(table.columns, name, &Column::name);
        if (expected == table.columns.end()) {
            if (inPrimaryKey) {
                trouble = "its primary key holds " + name;
            } else if (mustBeGiven) {
                trouble = "its column " + name + " must be given a value, which the game has not";
            }
            continue;
        }
        found[expected - table.columns.begin()] = true;
        if (!expected->type.empty() && type != expected->type) {
            trouble = "its " + name + " is " + (type.empty() ? "of no type" : type);
        } else if (expected->primaryKey && !inPrimaryKey) {
            trouble = "its " + name + " is not its primary key";
        } else if (!expected->primaryKey && inPrimaryKey) {
            trouble = "its primary key holds " + name;
        }
    }
    if (trouble) return SQLITE_OK;
    if (result != SQLITE_DONE) return result;
    for (std::size_t column = 0; column < found.size() && !trouble; ++column) {
        if (!found[column]) trouble = "it has no column " + std::string(table.columns[column].name);
    }
    return SQLITE_OK;
}

/// Checks that SQLite numbers the rows in the column that should hold their numbers, if one
/// should. Returns SQLite's result code; `trouble` says why not, if it does not.
int checkNumbering(sqlite3* database, const TableShape& table,
                   std::optional<std::string>& trouble) {
    const auto numbered = std::ranges::find(table.columns, true, &Column::numbersRows);
    if (numbered == table.columns.end()) return SQLITE_OK;
    Statement numbering(nullptr, sqlite3_finalize);
    int result = prepare(database, NUMBERING, table.name, numbering);
    if (result == SQLITE_OK) result = sqlite3_step(numbering.get());
    if (result != SQLITE_ROW) return result;
    const std::string name(numbered->name);
    if (sqlite3_column_int(numbering.get(), 0) != 0) {
        trouble = "it is made WITHOUT ROWID, and so gives no row a number of its own in " + name;
    } else if (sqlite3_column_int(numbering.get(), 1) != 0) {
        trouble = "its " + name + " is not the number that SQLite gives each row";
    }
    return SQLITE_OK;
}

}  // namespace

int prepareTable(sqlite3* database, const TableShape& table, std::string& reason) {
    Statement kind(nullptr, sqlite3_finalize);
    int result = prepare(database, KIND, table.name, kind);
    if (result == SQLITE_OK) result = sqlite3_step(kind.get());
    if (result == SQLITE_DONE) {
        return sqlite3_exec(database, std::string(table.create).c_str(), nullptr, nullptr, nullptr);
    }
    if (result != SQLITE_ROW) return result;

    std::optional<std::string> trouble;
    if (const std::string_view type = textOf(kind.get(), 0); type != "table") {
        trouble = "it is a " + std::string(type);
    } else {
        Statement columns(nullptr, sqlite3_finalize);
        result = prepare(database, COLUMNS, table.name, columns);
        if (result == SQLITE_OK) result = checkColumns(columns.get(), table, trouble);
        if (result == SQLITE_OK && !trouble) result = checkNumbering(database, table, trouble);
        if (result != SQLITE_OK) return result;
    }
    if (!trouble) return SQLITE_OK;
    reason =
        "its table " + std::string(table.name) + " is not " + definitionOf(table) + ": " + *trouble;
    return SQLITE_ERROR;
}

}  // namespace platform
