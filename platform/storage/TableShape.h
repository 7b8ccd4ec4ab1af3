#pragma once

#include <span>
#include <string>
#include <string_view>

struct sqlite3;

namespace platform {

/// A column that the game reads and writes. Its type is as declared, in capitals; empty for any.
struct Column {
    std::string_view name;
    std::string_view type;
    bool primaryKey = false;
    /// SQLite gives each new row a number of its own here, which the game leaves it to do: the
    /// column is the INTEGER PRIMARY KEY of a table of numbered rows.
    bool numbersRows = false;
};

/// A table of the game's, which a player's tool may have made or widened.
struct TableShape {
    std::string_view name;
    /// Makes the table where there is none.
    std::string_view create;
    /// The primary key is those marked, and nothing else.
    std::span<const Column> columns;
};

/// Makes the table if the file has none of that name, and otherwise checks, changing nothing, that
/// it can serve: it is a table, it has the columns with their types and primary key, each other
/// column fills itself (it may be null, or has a default), and a column that numbers its rows does.
/// Returns SQLite's result code: for a table of another shape SQLITE_ERROR, with the reason.
int prepareTable(sqlite3* database, const TableShape& table, std::string& reason);

}  // namespace platform
