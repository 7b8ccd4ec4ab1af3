/*
 * Builds a game's whole screen from the constructor and decides whether the stage can be played.
 * Once settings are found, `init` runs `initValue` and then `mainView`, which adds the layers, the
 * score bar, the tile queue and the item buttons, and has `initBlack` turn the stage file into
 * pieces through `cellCodeOf` and `addCell`. Two failures set `refusalReason`: a stage number
 * without settings, and a board without a head. The step is not started here; the countdown gets
 * `countEnd` to call when it ends.
 */
#include "Classes/play/PlayScene.h"

#include <algorithm>
#include <cstdlib>

#include "Classes/foundation/CUfileUtil.h"
#include "Classes/foundation/StoreKeys.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int BOARD_LAYER_Z = 4;
constexpr int EFFECT_LAYER_Z = 5;
constexpr int STORY_Z = 9;
constexpr Vec2 STORY_POSITION{320, 616};
constexpr int COUNTDOWN_FRAMES = 4;

// Slots fill from the right: the first is at x 568, and each further one is 70 to its left.
constexpr std::array<Vec2, MAX_ITEM_SLOTS> ITEM_SLOTS{
    {{568, 944}, {498, 944}, {428, 944}, {358, 944}, {288, 944}}};

/// The code that an entry spells exactly, among those honoured; 0 if it spells none.
int cellCodeOf(const std::string& entry, CellCodes honoured) {
    // Comparing whole texts means that "04" or "4 " matches nothing, where a number parser would
    // accept both. A code above `highest` also gives 0, which `addCell` leaves as an empty cell.
    for (int code = CELL_WALL; code <= honoured.highest; ++code) {
        if (entry == std::to_string(code)) return code;
    }
    return 0;
}

}  // namespace

PlayScene::PlayScene(int stage, std::vector<std::string> itemNumbers)
    : stageNum(stage), settings(StageSettings::of(stage)), itemNos(std::move(itemNumbers)) {
    logLine("PlayMain::scene %d,%lu", stage, static_cast<unsigned long>(itemNos.size()));
    if (settings == nullptr) {
        refusalReason = format("There is no stage %d.", stage);
        // Leaves before `init`, because `mainView` reads the settings unchecked. Such a scene has
        // no layers, so `boardLayer` and `effectLayer` must not be used on it.
        return;
    }
    // The stage's own items go behind the player's picks, so the picks are first in line for the
    // slots.
    for (const int item : settings->presetItems) itemNos.push_back(std::to_string(item));
    for (const std::string& item : itemNos) logLine("sendItemNum = %s", item.c_str());

    init();
    // Has to follow `init`, since `initBlack` may refuse the stage in there; a refused stage is
    // not remembered as the recent one.
    if (!settings->freeMode && !refusalReason) store().setInt(keys::RECENT_STAGE, stageNum);
}

bool PlayScene::init() {
    if (!Layer::init()) return false;
    initValue();
    mainView();
    return true;
}

void PlayScene::initValue() { itemBtnPositions.assign(ITEM_SLOTS.begin(), ITEM_SLOTS.end()); }

void PlayScene::mainView() {
    bgMusicPlay();
    addChild(fileSprite(settings->backgroundPicture, windowCentre()));
    addChild(fileSprite("b_playfield.png", FIELD.centre()));

    frameCache().addSheet("PlayItemNode.plist");
    itemSheet = frameCache().file("PlayItemNode.png");
    addSheetLayer(*this, "PlayNode", BOARD_LAYER_Z, TAG_PLAY_NODE);
    addSheetLayer(*this, "EffectNode", EFFECT_LAYER_Z, TAG_EFFECT_NODE);

    // The layers must exist from here on: `boardLayer` dereferences its lookup unchecked.
    addScoreBar();
    fillQueue();
    for (const std::string& item : itemNos) {
        logLine("sendItemNum = %s", item.c_str());
        addItemButton(static_cast<int>(std::strtol(item.c_str(), nullptr, 10)));
    }
    initBlack(stageNum);

    logLine("WIN_SIZE_WIDTH = %f", windowSize().width);
    // Four frames of one second each, so `countEnd` is called after about four seconds.
    countSprite = playingSprite(frameFamily("countdown_", COUNTDOWN_FRAMES), COUNT_DIGIT_TIME,
                                windowCentre(), calling(&PlayScene::countEnd));
    boardLayer().addChild(countSprite, OVER_PIECES_Z);
    storySprite = fileSprite(numbered("story", settings->storyPicture), STORY_POSITION);
    addChild(storySprite, STORY_Z);
}

void PlayScene::addScoreBar() {
    const std::shared_ptr<ScoreBoard> bar = ScoreBoard::create(stageNum);
    // Without a bar the game goes on, and `scoreBar` answers null, which its callers have to
    // expect.
    if (!bar) return;
    bar->setTag(TAG_SCORE_BOARD);
    bar->setAnchor({0.5F, 1});
    bar->setPosition({windowSize().width / 2, windowSize().height});
    // Fits the bar to the window's width: a bar 320 wide in a window of 640 is doubled. The anchor
    // at its top centre keeps it against the upper edge.
    bar->setScale(windowSize().width / bar->contentSize().width);
    boardLayer().addChild(bar);
}

// A stage file maps the keys "1", "2", ... to its rows from the top, each a list of cell codes.
// Only what the board holds is read: a file may come from anybody, and rows and columns beyond the
// board would only be pieces out of reach, off the screen.
void PlayScene::initBlack(int stage) {
    const std::string file = format("stageList%d.plist", stage);
    const Dictionary rows = CUfileUtil::getUserActMap(file);
    // The limit is applied before the cast, so a huge count cannot turn negative as an int. A file
    // of 25 rows is read up to row 18.
    const int lastRow = static_cast<int>(std::min<std::size_t>(rows.size(), BOARD_ROWS));
    for (int row = 1; row <= lastRow; ++row) {
        const auto entries = CUfileUtil::getUserSingleNode(rows, std::to_string(row));
        const int columns = static_cast<int>(std::min<std::size_t>(entries.size(), BOARD_COLUMNS));
        for (int column = 0; column < columns; ++column) {
            addCell(cellCodeOf(entries[column], settings->cellCodes), column, row);
        }
    }

    // `head` takes the first unit without a check, so a board without one must be refused. An
    // unreadable file yields no rows and ends up here too, with its own wording.
    if (units.empty()) {
        refusalReason = format("This stage cannot be played: its file %s %s.", file.c_str(),
                               rows.empty() ? "is missing or unreadable" : "has no snake's head");
    }
}

// Columns count from 0 and rows from 1, as `cellCentre` expects: column 0 in row 1 is centred on
// (40, 800).
void PlayScene::addCell(int code, int column, int row) {
    switch (code) {
        case CELL_WALL:
            logLine("i = %d, j = %d", row - 1, column);
            placeBlock("field1.png", cellCentre(column, row));
            break;
        case CELL_HEAD: addU1(column, row); break;
        case CELL_STAR: addI1(column, row); break;
        case CELL_TILE_UP: addDir(column, row); break;
        case CELL_TILE_DOWN: add5Dir(column, row); break;
        case CELL_TILE_LEFT: add6Dir(column, row); break;
        case CELL_TILE_RIGHT: add7Dir(column, row); break;
        case CELL_JEWEL: addJewelPo(column, row); break;
        case CELL_JEWEL_ITEM10: addJewelItem(column, row, ITEM_JEWEL); break;
        case CELL_JEWEL_ITEM11: addJewelItem(column, row, ITEM_BLOCK_ERASER); break;
        default: break;
    }
}

}  // namespace game
