#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "Classes/foundation/BaseScene.h"
#include "Classes/foundation/Codes.h"

namespace game {

constexpr int QUEUE_SLOTS = 6;
/// In a `tileQueue`: a tile drawn at random.
constexpr int RANDOM_TILE = 0;

/// What reaching the target does.
enum ClearOutcome : std::int32_t { CLEAR_STAGE_SCREEN, CLEAR_RESULT_POPUP, CLEAR_NONE };

/// The entries of a stage file's rows. Anything else is an empty cell.
enum CellCode : std::int32_t {
    CELL_WALL = 1,
    CELL_HEAD,
    CELL_STAR,
    CELL_TILE_UP,
    CELL_TILE_DOWN,
    CELL_TILE_LEFT,
    CELL_TILE_RIGHT,
    CELL_JEWEL,
    CELL_JEWEL_ITEM10 = 10,
    CELL_JEWEL_ITEM11,
};

/// The cell codes that a stage honours: all up to `highest`.
struct CellCodes {
    CellCode highest;
    TileCode tileOfCode4 = DIRE_UP;
};

/// A short list that can stand in a constexpr table.
template <int CAPACITY>
class ShortList {
public:
    constexpr ShortList(std::initializer_list<int> values = {}) {
        for (const int value : values) m_values.at(m_size++) = value;
    }

    constexpr int size() const { return m_size; }
    constexpr auto begin() const { return m_values.begin(); }
    constexpr auto end() const { return m_values.begin() + m_size; }

private:
    std::array<int, CAPACITY> m_values{};
    int m_size = 0;
};

/// All that differs from one stage to the next. The defaults are those of most stages.
struct StageSettings {
    /// The target is reached when more than this many eats have been counted.
    std::optional<int> stageTarget;
    ClearOutcome clearOutcome = CLEAR_NONE;
    ShortList<MAX_ITEM_SLOTS> presetItems;
    /// The current tile first.
    ShortList<QUEUE_SLOTS> tileQueue;
    CellCodes cellCodes{CELL_TILE_RIGHT};
    /// Shown on the stage-clear screen, and never paid.
    int clearBonus = 0;

    bool queueRefill = false;
    const char* backgroundPicture = "14.jpg";
    int storyPicture = 0;
    int snakeSkin = 4;
    /// Seconds between random blocks; with 0 there are none.
    float blockInterval = 0;
    bool freeMode = false;
    void (*endSound)() = &BaseScene::selW3Effect;
    /// Whether eating a star also plays the sound of a taken tile.
    bool eatHitSound = false;
    /// Whether the slower item has its simpler form: drawn at a fixed place, and never refused.
    bool fixedSlowerIndicator = false;
    bool logsHeadPosition = false;
    /// Whether each game of the stage takes a video watched to the end.
    bool opensAfterVideo = false;
    /// Whether the player packs the items, on the item choice.
    bool playerPicksItems = false;

    /// Null for a number that is no stage. Stage 0 is free mode.
    static const StageSettings* of(int stage);
};

}  // namespace game
