#pragma once

#include <string>

/// The keys of everything that the game remembers. All hold integers unless noted.
namespace game::keys {

/// Sound plays only while this is exactly 1, its default.
constexpr const char* SOUND_SWITCH = "is_sound";
constexpr const char* WALLET = "now_money";
/// While this is not 0, every visit to the title menu resets the wallet to the start grant.
constexpr const char* START_GRANT = "start_money";
constexpr const char* TOTAL_MONEY = "totMoney";
/// A list of texts.
constexpr const char* ITEM_LIST = "itemArr";
constexpr const char* RECENT_STAGE = "nowStage";
/// The points of the stage game that ended last.
constexpr const char* STAGE_MONEY = "stage_money";
constexpr const char* SCORE = "now_score";
constexpr const char* HIGH_SCORE = "hi_score";
/// A text: the player's identity at the score server. It never goes to the log.
constexpr const char* USER_KEY = "userKey";

/// 1 from the end of a fully watched video until the stage select has acted on it.
constexpr const char* VIDEO_FINISHED = "golView";
/// The stage that waits behind the video.
constexpr const char* WAITING_STAGE = "selStage";
/// These two are written by whoever plays the video.
constexpr const char* VIDEO_LENGTH = "videoLength";
constexpr const char* VIDEO_WATCHED = "playTime";

inline std::string itemStock(int item) { return "item" + std::to_string(item); }
/// Items 10 and 11 are on sale once this is not 0.
inline std::string itemUnlocked(int item) { return "stageItem" + std::to_string(item); }
inline std::string stageCleared(int stage) { return "stage_point_" + std::to_string(stage); }
/// 1 gives the stage's button its second picture.
inline std::string stageButtonFlag(int stage) { return "stage_Vec2_" + std::to_string(stage); }

}  // namespace game::keys
