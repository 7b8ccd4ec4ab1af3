#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

namespace tests {

/// Side files of SQLite's that are not a database's own, as another program might leave them.

/// The bytes of a rollback journal whose last record names `victim` as its super-journal: after it
/// has rolled such a journal back, SQLite deletes the file that it names.
inline std::string journalNaming(const std::filesystem::path& victim) {
    const auto bigEndian = [](std::uint32_t number) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(number >> shift);
        return bytes;
    };
    const std::string name = victim.string();
    const std::uint32_t sum = std::accumulate(
        name.begin(), name.end(), std::uint32_t{0},
        [](std::uint32_t total, char byte) { return total + static_cast<unsigned char>(byte); });
    constexpr std::uint32_t PENDING_PAGE = 0x40000001;
    return std::string(512, 'x') + bigEndian(PENDING_PAGE) + name +
           bigEndian(static_cast<std::uint32_t>(name.size())) + bigEndian(sum) +
           "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
}

/// Puts the WAL of another copy of `database` beside it: the same rows, and then `change` made in
/// WAL mode by a writer that never folded its WAL back into its file, such as the store's wallet
/// emptied.
inline void putAnotherWalBeside(
    const std::filesystem::path& database,
    const std::string& change = "UPDATE kv SET value = 0 WHERE key = 'now_money'") {
    const std::string other = database.string() + ".other";
    std::filesystem::copy_file(database, other);
    sqlite3* writer = nullptr;
    sqlite3_open(other.c_str(), &writer);
    sqlite3_exec(writer, ("PRAGMA journal_mode = WAL; " + change).c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(writer);
    std::filesystem::rename(other + "-wal", database.string() + "-wal");
    for (const char* suffix : {"", "-shm"}) std::filesystem::remove(other + suffix);
}

}  // namespace tests
