/*
 * Builds the web addresses and the score form from the configured server roots and the stored user
 * key. Both are read anew at each call, so a key stored a moment ago is already in the next
 * address. The same form serves as the body of the score post and as the query of the registration
 * page.
 */
#include "Classes/menus/Addresses.h"

#include <string_view>

#include "Classes/MorvelApplication.h"
#include "Classes/foundation/StoreKeys.h"
#include "engine/Engine.h"

using namespace engine;

namespace game::addresses {
namespace {

/// The game's code at the score server.
constexpr const char* TARGET_CODE = "TOLVANIBRECK";

std::string setting(const char* name) {
    const auto entry = services().settings.find(name);
    // A name that is not set gives an empty text, which leaves an address with its path alone.
    return entry == services().settings.end() ? "" : entry->second;
}

std::string percentEncoded(const std::string& value) {
    constexpr std::string_view UNRESERVED =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string encoded;
    for (const char byte : value) {
        if (UNRESERVED.find(byte) != std::string_view::npos) {
            encoded += byte;
        } else {
            // Without the cast, a byte such as 0xC3 would be sign-extended where char is signed,
            // and give %FFFFFFC3 instead of %C3.
            encoded += format("%%%02X", static_cast<unsigned char>(byte));
        }
    }
    return encoded;
}

}  // namespace

std::string scoreForm(int points) {
    return format("targetCd=%s&lvl=1&lvlScore=%d&totalScore=%d&userKey=", TARGET_CODE, points,
                  points) +
           percentEncoded(store().getString(keys::USER_KEY, ""));
}

std::string sitePage() { return setting(SCORE_SERVER_ROOT); }

std::string scorePost() { return sitePage() + "/ozzu/score/getMyRank.do"; }

std::string registrationPage(int points) {
    return sitePage() + "/ozzu/score/scoreReg.do?" + scoreForm(points);
}

std::string scoreListPage() {
    return sitePage() + "/ozzu/score/scoreList.do?lvl=0&targetCd=" + TARGET_CODE;
}

std::string boardPage() { return setting(BOARD_SERVER_ROOT) + "/ozzu/bbs/ozzuFree/bbmList.do"; }

std::string storePage() { return setting(STORE_PAGE_ROOT) + "?id=com.ozzu.mmorvel"; }

// Without a '?', find gives npos and substr keeps the whole address.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace game::addresses
