#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

namespace platform {

/// One of the player's database files, opened by the rules that all of the game's files keep:
/// - links in the folders above the file are followed, and one in the file's own place is not;
/// - a side file of SQLite's that is there must be a plain one;
/// - a file that SQLite finds to be no database, or a damaged one, and a link in its place, are
///   kept as NAME.damaged, and a new file is begun;
/// - any other trouble throws `std::runtime_error` with the file's name and the reason, and leaves
///   the file as it is, its mode included;
/// - only a file that has been accepted, or made here, is made readable by its owner alone.
class DatabaseFile {
public:
    /// Reads and prepares a file that has opened and passed its integrity check. Returns SQLite's
    /// result code, and may give a reason of its own for a code other than SQLITE_OK.
    using Check = std::function<int(sqlite3* database, std::string& reason)>;

    /// The connection waits this long for another program to let go of the file.
    DatabaseFile(const std::filesystem::path& file, int patienceMs, const Check& check);

    sqlite3* get() const { return m_database.get(); }
    /// The file as opened, in its folder as that really is.
    const std::filesystem::path& path() const { return m_path; }
    /// Where a damaged file went, if there was one.
    const std::optional<std::filesystem::path>& setAside() const { return m_setAside; }

    /// Why SQLite must no longer be let at the file, if it must not:
    /// - another program has removed it, or put another in its place. Whatever is written then
    ///   goes where nobody finds it, and SQLite's side files, whose names come from the path,
    ///   would belong to the other;
    /// - one of those side files is there and is no plain file, such as a named pipe, on which
    ///   SQLite would wait for ever.
    std::optional<std::string> outOfReach() const;

    /// The system's error behind this result of SQLite's, or 0.
    int systemError(int result) const;
    /// Why SQLite gave this result, for the player.
    std::string reasonFor(int result) const;

private:
    struct Close {
        void operator()(sqlite3* database) const;
    };

    int open(int patienceMs, const Check& check, std::string& reason);
    void setAsideDamaged();

    std::filesystem::path m_path;
    std::unique_ptr<sqlite3, Close> m_database;
    std::optional<std::filesystem::path> m_setAside;
};

}  // namespace platform
