// Putting pieces on the board, and finding them there.

#include <cstdlib>

#include "Classes/foundation/Heading.h"
#include "Classes/play/PlayScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr float UNIT_ENERGY = 10;
// Where a new body unit waits out of sight until it is given a place on the board.
constexpr Vec2 OFF_SCREEN{-100, 0};

/// The cells that a random piece can land on, counted from the lower left.
struct DropArea {
    Vec2 firstCentre;
    int columns;
    int rows;

    // Columns and rows count from 0, so in ITEM_AREA, with 14 columns and 16 rows, the last cell
    // is column 13, row 15.
    constexpr Vec2 centre(int column, int row) const {
        return firstCentre + pointAt(column, row) * CELL_SIZE;
    }
};
constexpr DropArea ITEM_AREA{cellCentre(0, 17), 14, 16};
/// Its top row lies above the field, where no living snake is: there is always room for a block.
constexpr DropArea BLOCK_AREA{cellCentre(0, 14), 14, 15};

}  // namespace

// Makes the piece and shows its sprite on the board, but puts it in no list. The caller has to
// pass it on to addUnit, addItem or the like, or searches such as pieceAt on those lists will not
// find it.
template <class Piece>
std::unique_ptr<Piece> PlayScene::makePiece(const std::string& frame, Vec2 position) {
    auto piece = std::make_unique<Piece>();
    piece->sprite = frameSprite(frame, position);
    boardLayer().addChild(piece->sprite, PIECE_Z);
    return piece;
}

void PlayScene::placeUnit(UnitKind kind, const char* pictureStem, Vec2 position) {
    auto unit = makePiece<Unit>(numbered(pictureStem, settings->snakeSkin), position);
    unit->sprite->setTag(TAG_SNAKE_UNIT);
    unit->initFlag = false;
    unit->kind = kind;
    unit->setEnergy(UNIT_ENERGY);
    addUnit(std::move(unit));
}

void PlayScene::addU1(int column, int row) {
    logLine("addUnit ");
    placeUnit(UNIT_HEAD, "snake_head", cellCentre(column, row));
    // Relies on addUnit putting the new unit at the back, so that this turns the head just placed.
    units.back()->sprite->setRotation(headingOf(DIRECT_UP).angle);
}

void PlayScene::addU2() {
    logLine("addUnit 2");
    placeUnit(UNIT_BODY, "snake_body", OFF_SCREEN);
}

// Each kind but the star gets the jewel picture, so jewels that look the same can differ in kind.
void PlayScene::placeItem(ItemKind kind, Vec2 position) {
    auto item = makePiece<Item>(kind == ITEM_KIND_STAR ? "star.png" : "jewel.png", position);
    item->kind = kind;
    addItem(std::move(item));
}

void PlayScene::addJewelItem(int column, int row, int itemNumber) {
    placeItem(itemNumber == ITEM_JEWEL ? ITEM_KIND_JEWEL_ITEM10 : ITEM_KIND_JEWEL_ITEM11,
              cellCentre(column, row));
}

// Free means without a tile or a block; stars, jewels and the snake are not looked at. The random
// search would never end on a full area, so a scan first makes sure that one free cell exists, and
// without one nothing is dropped.
void PlayScene::dropItem(ItemKind kind) {
    const auto isFree = [this](int column, int row) {
        const WholePoint centre(ITEM_AREA.centre(column, row));
        return !isItem(centre.x, centre.y);
    };

    bool anyFree = false;
    for (int cell = 0; cell < ITEM_AREA.columns * ITEM_AREA.rows && !anyFree; ++cell) {
        // Turns a running number into a cell: with 14 columns, cell 30 is column 2, row 2.
        anyFree = isFree(cell % ITEM_AREA.columns, cell / ITEM_AREA.columns);
    }
    if (!anyFree) return;

    int column = 0;
    int row = 0;
    // Drawing again until a cell fits gives each free cell the same chance, which taking the first
    // one from the scan would not.
    do {
        column = randomInt(0, ITEM_AREA.columns - 1);
        row = randomInt(0, ITEM_AREA.rows - 1);
    } while (!isFree(column, row));
    placeItem(kind, ITEM_AREA.centre(column, row));
}

// One code sets both the picture and the direction, so what the player sees matches what the tile
// does.
std::unique_ptr<Dire> PlayScene::makeTile(int code, Vec2 position) {
    auto tile = makePiece<Dire>(numbered("dire_", code), position);
    tile->setDire(code);
    return tile;
}

void PlayScene::addDir(int column, int row) {
    placeTile(settings->cellCodes.tileOfCode4, cellCentre(column, row));
}

void PlayScene::placeBlock(const char* frame, Vec2 position) {
    addBlock(makePiece<BarBlack>(frame, position));
}

// The generator is never seeded, so blocks fall in the same order after every launch.
void PlayScene::addB1() {
    Vec2 position;
    do {
        // lrand48 gives no negative numbers, so the remainders stay within 0 to 13 and 0 to 14.
        const auto column = static_cast<int>(lrand48() % BLOCK_AREA.columns);
        const auto row = static_cast<int>(lrand48() % BLOCK_AREA.rows);
        position = BLOCK_AREA.centre(column, row);
    } while (countOn(units, position) > 0);
    placeBlock("block.png", position);
}

// Tells whether a tile or a block is at the point; stars and jewels do not count, in spite of the
// name.
bool PlayScene::isItem(int x, int y) const {
    const Vec2 point = pointAt(x, y);
    return pieceAt(dires, point) != dires.end() || pieceAt(blocks, point) != blocks.end();
}

// This is the test for stars and jewels: it searches items, not the units of the snake.
bool PlayScene::isUnit(int x, int y) const { return pieceAt(items, pointAt(x, y)) != items.end(); }

}  // namespace game
