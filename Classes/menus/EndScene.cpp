/*
 * Shows the points of a finished game, posts them and waits for the reply. A reply that issues a
 * user key stores it and, if the player is still here, schedules goPage, which opens the
 * registration page. That page's address reads the key back from the store, so the key has to be
 * stored before goPage runs. The reply handler is static and reaches the screen only through a
 * weak pointer.
 */
#include "Classes/menus/EndScene.h"

#include <string_view>

#include "Classes/Navigation.h"
#include "Classes/foundation/CUstringUtil.h"
#include "Classes/foundation/StoreKeys.h"
#include "Classes/menus/Addresses.h"
#include "Classes/menus/MenuViews.h"
#include "Classes/menus/ScoreScene.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr int TAG_QUIT = 107;
constexpr float PAGE_DELAY = 0.5F;
/// A key is kept, and sent with every score: a longer one is no key.
constexpr std::size_t LONGEST_USER_KEY = 256;

/// Control characters, C0, DEL or C1 (U+0080 to U+009F, which UTF-8 begins with 0xC2).
bool holdsControls(std::string_view text) {
    constexpr unsigned char DELETE = 0x7F;
    constexpr unsigned char C1_LEAD = 0xC2;
    constexpr unsigned char C1_FIRST = 0x80;
    constexpr unsigned char C1_LAST = 0x9F;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The cast matters: as a signed char, every byte above 0x7F would be negative and count as
        // less than a blank.
        if (byte < ' ' || byte == DELETE) return true;
        // 0xC2 alone proves nothing: 0xC2 0x85 is a control and is refused, 0xC2 0xA0 is a
        // no-break space and passes. As the last byte it has no successor to read.
        if (byte == C1_LEAD && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= C1_FIRST && next <= C1_LAST) return true;
        }
    }
    return false;
}

/// The user key that a reply issues, if the reply is a success. Its status code plays no part.
std::optional<std::string> issuedKey(const std::string& body) {
    const std::string complete = CUstringUtil::jsonParse2(body, "resultVo", "completeYn");
    logLine("completeYn = %s", complete.c_str());
    if (complete != "Y" || CUstringUtil::jsonParse2(body, "resultVo", "resultCd") != "1") {
        return std::nullopt;
    }
    // An absent key skips the checks below and is returned as absent.
    std::optional<std::string> key =
        CUstringUtil::jsonString(body, {"resultVo", "resultData", "userKey"});
    if (key && (key->size() > LONGEST_USER_KEY || holdsControls(*key))) {
        // Logs the length alone, as the key must stay out of the log.
        logLine("refused a user key of %zu bytes", key->size());
        return std::nullopt;
    }
    return key;
}

}  // namespace

EndScene::EndScene(int score) : gameScore(score) {
    logLine("EndScene::scene %d", score);
    init();
}

void EndScene::initView() {
    addChild(fileSprite("gameover.png", windowCentre()));
    addChild(numberLabel(gameScore, 60, {300, 60}, {320, 500}), 2);
    // Binds a weak pointer instead of this, because the reply can outlive the screen.
    CUstringUtil::httpPost(addresses::scorePost(), addresses::scoreForm(gameScore),
                           std::bind_front(onHttpRequestCompleted, std::weak_ptr(present)),
                           "rangTag");
    addMenuButton(*this, "b_quit", {320, 250}, TAG_QUIT,
                  std::bind_front(&EndScene::touchButton, this));
}

void EndScene::touchButton(Button& /*sender*/, TouchEventType type) {
    buttonDefaultEffect();
    if (type != TouchEventType::Ended) return;
    // The sender is among these children, so don't use it after this line.
    removeAllChildren();
    buttonDefaultEffect();
    goToTitle(*this);
}

void EndScene::onHttpRequestCompleted(const std::weak_ptr<EndScene*>& sender,
                                      const HttpResponse& response) {
    if (!response.request.tag.empty()) logLine("%s completed", response.request.tag.c_str());
    logLine("response code: %ld", response.status);
    if (!response.succeeded) {
        logLine("response failed");
        logLine("error buffer: %s", response.error.c_str());
        return;
    }

    const std::optional<std::string> key = issuedKey(response.body);
    if (!key) return;
    // Stored even if the screen has been left, since later scores are sent with it too.
    store().setString(keys::USER_KEY, *key);
    // The lock fails as soon as onLeave has dropped present, even while the scene object itself
    // still exists.
    if (const auto screen = sender.lock()) (*screen)->schedule(&EndScene::goPage, PAGE_DELAY);
}

void EndScene::goPage(float /*elapsed*/) {
    open<ScoreScene>(CUT, addresses::registrationPage(gameScore));
}

}  // namespace game
