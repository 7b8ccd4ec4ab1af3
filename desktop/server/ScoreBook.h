#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/DatabaseFile.h"

namespace desktop {

/// One recorded game.
struct Score {
    std::int64_t id = 0;
    /// As the file holds them: a tool may have written more than a game can make.
    std::int64_t points = 0;
    int rank = 0;  ///< From 1; equal points share a rank.
    std::time_t playedAt = 0;
};

/// The recorded games, in a database that is opened on first use by the rules of
/// `platform::DatabaseFile`, and again on each use until it opens. Any thread may call it. Every
/// member throws `std::runtime_error`, with the file's name where it cannot be opened, if the
/// database fails.
class ScoreBook {
public:
    /// The games that are kept: the best, and besides them the latest. Ranks are among these.
    static constexpr int BEST_KEPT = 1000;
    static constexpr int LATEST_KEPT = 100;

    explicit ScoreBook(std::filesystem::path file);

    /// Records a game and returns its player's key: `userKey` if it was issued here, or a new one.
    std::string record(const std::string& userKey, int points);

    /// The player's latest game that made these points.
    std::optional<Score> find(const std::string& userKey, int points);

    /// Highest first, and of equal games the earlier.
    std::vector<Score> best(int count);

    int gameCount();

private:
    sqlite3* database();

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::optional<platform::DatabaseFile> m_database;
};

}  // namespace desktop
