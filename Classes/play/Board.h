#pragma once

#include "engine/Geometry.h"

// The lattice of the board: 15 columns from 0 at the left, 18 rows from 1 at the top. Every cell's
// centre is a whole point, so two pieces in one cell have exactly equal positions.
namespace game {

constexpr int CELL_SIZE = 40;
constexpr int BOARD_COLUMNS = 15;
constexpr int BOARD_ROWS = 18;

/// What the cells cover together.
constexpr engine::Rect FIELD{{20, 100}, {BOARD_COLUMNS * CELL_SIZE, BOARD_ROWS* CELL_SIZE}};

constexpr engine::Vec2 cellCentre(int column, int row) {
    return engine::pointAt(CELL_SIZE * (column + 1), 840 - CELL_SIZE * row);
}

/// The outline does not count.
constexpr bool isInsideField(engine::Vec2 point) {
    const engine::Vec2 offset = point - FIELD.origin;
    return offset.x > 0 && offset.x < FIELD.size.width && offset.y > 0 &&
           offset.y < FIELD.size.height;
}

/// A point with its fractions dropped, and the cell that it lies in.
struct WholePoint {
    constexpr explicit WholePoint(engine::Vec2 point)
        : x(static_cast<int>(point.x)), y(static_cast<int>(point.y)) {}

    constexpr int column() const { return (x - CELL_SIZE / 2) / CELL_SIZE; }
    /// Counted from the bottom of the screen, unlike a row.
    constexpr int line() const { return (y - CELL_SIZE / 2) / CELL_SIZE; }
    constexpr engine::Vec2 cellCentre() const {
        return engine::pointAt(CELL_SIZE * (column() + 1), CELL_SIZE * (line() + 1));
    }

    int x;
    int y;
};

}  // namespace game
