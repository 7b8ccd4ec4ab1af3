// What comes from outside the game, a stage file or a server's reply, is held to what the game can
// take.

#include "tests/game/Playing.h"

namespace tests {
namespace {

using OutsideInput = Playing;

TEST_F(OutsideInput, AStageFileGivesOnlyWhatTheBoardHolds) {
    // Stars and walls in twice the rows and columns of the board, the head in its bottom row.
    Lines rows(2 * game::BOARD_ROWS + 1, std::string(2 * game::BOARD_COLUMNS + 1, '*'));
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row][row % rows[row].size()] = '#';
    rows[game::BOARD_ROWS - 1][1] = 'H';
    const auto pieces = [this] {
        std::vector<std::pair<std::string, Vec2>> seen;
        for (const char* name : {"star", "field1", "snake_head"}) {
            for (const Seen& thing : all(name)) seen.emplace_back(thing.name, thing.centre);
        }
        return seen;
    };
    setBoard(1, rows);
    openStage(1);
    const auto fromLarge = pieces();

    rows.resize(game::BOARD_ROWS);
    for (std::string& row : rows) row.resize(game::BOARD_COLUMNS);
    setBoard(1, rows);
    openStage(1);
    EXPECT_EQ(fromLarge, pieces());
    std::size_t stars = 0;
    for (const std::string& row : rows) stars += std::ranges::count(row, '*');
    EXPECT_EQ(all("star").size(), stars);
}

}  // namespace
}  // namespace tests
