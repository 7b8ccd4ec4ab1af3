/*
 * Names the audio files. EFFECTS gathers the short ones, which the title menu preloads as effects;
 * MUSIC is preloaded by another call.
 */
#pragma once

#include <array>

namespace game::sounds {

constexpr const char* MUSIC = "moravelkin_bgm.mp3";
constexpr const char* CLICK = "moravelkin_button.wav";
constexpr const char* GAME_OVER = "moravelkin_gameover.wav";
constexpr const char* TILE_TAKEN = "moravelkin_getanitem.wav";
constexpr const char* STAR = "moravelkin_getastar.wav";
constexpr const char* BOARD_TAP = "moravelkin_itemonfield.wav";
constexpr const char* STAGE_CLEAR = "moravelkin_levelclear.wav";
constexpr const char* JEWEL = "moravelkin_jewel.wav";

// A sound added above is preloaded only once it is listed here too.
inline constexpr std::array EFFECTS{CLICK,     GAME_OVER,   TILE_TAKEN, STAR,
                                    BOARD_TAP, STAGE_CLEAR, JEWEL};

}  // namespace game::sounds
