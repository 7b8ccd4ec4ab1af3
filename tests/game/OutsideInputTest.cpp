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

TEST_F(OutsideInput, EachEntryOfTheLogIsOneLineOfPrintableText) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a\r\nb\tc", R"(a\r\nb\tc)"},
        {"\x1b[2Jred\x1b[0m", R"(\x1b[2Jred\x1b[0m)"},
        {"\x01\x1f\x7f", R"(\x01\x1f\x7f)"},
        {"공격용 map, ü and € stay", "공격용 map, ü and € stay"},
        // A control of the upper half, a byte that begins nothing, a character cut short, and a
        // surrogate.
        {"\xc2\x9b", R"(\xc2\x9b)"},
        {"\xff|\xe2\x82|\xed\xa0\x80", R"(\xff|\xe2\x82|\xed\xa0\x80)"},
        {R"(a\nb)", R"(a\nb)"}};
    takeLog();
    for (const auto& [text, line] : cases) {
        engine::logLine("%s", text.c_str());
        EXPECT_THAT(takeLog(), ElementsAre(line));
        engine::logError("%s", text.c_str());
        EXPECT_THAT(takeErrors(), ElementsAre(line));
    }
}

TEST_F(OutsideInput, AScoreServersReplyCannotForgeALineOfTheLog) {
    begin(game::FREE_MODE, column("*#"));
    nextStep();
    waitFor("gameover");
    takeLog();
    http.sent.back().reply(
        R"-({"resultVo":{"completeYn":"N\u001b[1A\r\nEndScene::scene 999999 \u00fc"}})-");
    wait(1);
    EXPECT_THAT(takeLog(), Contains(R"(completeYn = N\x1b[1A\r\nEndScene::scene 999999 ü)"));
}

}  // namespace
}  // namespace tests
