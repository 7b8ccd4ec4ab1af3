/*
 * Keeps a game's points and draws them as one sprite per digit, found again by tag. The create
 * method builds the bar with its stage number and money digits; addMoney then adds to the stored
 * wallet and to the bar's own sum, and redraws. Score, high score and time follow the same pattern
 * with tags of their own.
 */
#include "Classes/foundation/ScoreBoard.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Classes/foundation/StoreKeys.h"
#include "Classes/foundation/Views.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

// The tags of each display's units digit; the higher digits follow.
constexpr int TAG_SCORE_DIGITS = 0;
constexpr int TAG_HIGH_SCORE_DIGITS = 100;
constexpr int TAG_MONEY_DIGITS = 200;
constexpr int TAG_SECOND_DIGITS = 300;
constexpr int TAG_MINUTE_DIGITS = 302;

constexpr int MONEY_DIGITS = 5;
constexpr int SCORE_DIGITS = 9;

constexpr float DIGIT_SCALE = 0.4F;
constexpr Vec2 STAGE_UNITS{150, 25};
constexpr Vec2 MONEY_UNITS{550, 25};
constexpr Vec2 NEXT_DIGIT{-30, 0};

// The remainder keeps the sign, so -47 gives -7 and then the picture of 7. Taking it before abs
// also avoids the lowest int, whose absolute value does not fit.
std::string digitFrame(int value) { return numbered("num", std::abs(value % 10)); }

std::shared_ptr<Sprite> digitSprite(int value, Vec2 position, float scale) {
    auto digit = frameSprite(digitFrame(value), position);
    digit->setScale(scale);
    return digit;
}

/// A double holds every int exactly, which a float does not.
int limitedSum(int value, double amount) {
    using Limits = std::numeric_limits<int>;
    // The clamp must precede the cast, which is undefined for a double outside the range of int.
    // 100 and 2.9 give 102.
    return static_cast<int>(std::clamp<double>(value + amount, Limits::min(), Limits::max()));
}

}  // namespace

std::shared_ptr<ScoreBoard> ScoreBoard::create(int stage) {
    // Set even if the picture turns out to be missing. The high score's key is built from it.
    mStageCnt2 = stage;
    auto bar = std::make_shared<ScoreBoard>();
    const FrameRef picture = frameCache().frame("scbar.png");
    if (!picture) return nullptr;
    bar->setFrame(picture);
    bar->setLevel(stage);
    for (int digit = 0; digit < MONEY_DIGITS; ++digit) {
        const Vec2 position = MONEY_UNITS + NEXT_DIGIT * static_cast<float>(digit);
        bar->addNumberSprite(TAG_MONEY_DIGITS + digit, position, DIGIT_SCALE);
    }
    bar->updateMoney();
    return bar;
}

// Each new bar puts the stored score back to 0, but leaves the wallet alone.
ScoreBoard::ScoreBoard() { store().setInt(keys::SCORE, 0); }

// Adds sprites and removes none, so it is meant for one call per bar. Stage 26 puts 6 in the units
// place and 2 to its left; below 10 there is no leading zero.
void ScoreBoard::setLevel(int stage) {
    addChild(digitSprite(stage, STAGE_UNITS, DIGIT_SCALE));
    if (stage >= 10) addChild(digitSprite(stage / 10, STAGE_UNITS + NEXT_DIGIT, DIGIT_SCALE));
}

void ScoreBoard::addNumberSprite(int tag, Vec2 position, float scale) {
    addChild(digitSprite(0, position, scale)).setTag(tag);
}

void ScoreBoard::changeNumber(int tag, int value) {
    if (auto* digit = childByTag<Sprite>(tag))
        digit->setFrame(frameCache().frame(digitFrame(value)));
}

void ScoreBoard::showDigits(int firstTag, int count, int value) {
    // Each step draws the last digit and then drops it: 1234 on five digits gives 4, 3, 2, 1, 0.
    // Higher digits than `count` are not shown, so 123456 reads 23456.
    for (int digit = 0; digit < count; ++digit, value /= 10) changeNumber(firstTag + digit, value);
}

void ScoreBoard::addToWallet(float amount) {
    store().setInt(keys::WALLET, limitedSum(store().getInt(keys::WALLET, 0), amount));
}

void ScoreBoard::addMoney(float amount) {
    addToWallet(amount);
    mMoney = limitedSum(mMoney, amount);
    updateMoney();
}

void ScoreBoard::setMoney(float value) { mMoney = limitedSum(0, value); }

void ScoreBoard::updateMoney() {
    logLine("mMoney = %d", mMoney);
    showDigits(TAG_MONEY_DIGITS, MONEY_DIGITS, mMoney);
}

void ScoreBoard::setScore(int value) {
    mScore = value;
    updateScore();
}

void ScoreBoard::addScore(int value) {
    mScore = limitedSum(mScore, value);
    store().setInt(keys::SCORE, mScore);
    updateScore();
}

void ScoreBoard::updateScore() {
    showDigits(TAG_SCORE_DIGITS, SCORE_DIGITS, mScore);
    logLine("mScore : %d, hiScore %d", mScore, hiScore);
    if (mScore > hiScore) setHightScore(mScore);
}

void ScoreBoard::setHightScore(int value) {
    logLine("setHightScore %d", value);
    hiScore = value;
    store().setInt(keys::stageButtonFlag(mStageCnt2), value);
    // The entry for all stages only rises, while the one for this stage takes the value as it is.
    if (value > store().getInt(keys::HIGH_SCORE, 0)) store().setInt(keys::HIGH_SCORE, value);
    updateHighscore();
}

void ScoreBoard::updateHighscore() {
    logLine("updateHighscore = %d", mScore);
    mTime = 0;
    showDigits(TAG_HIGH_SCORE_DIGITS, SCORE_DIGITS, hiScore);
}

void ScoreBoard::setTime(float seconds) {
    mTime = seconds;
    updateTime();
}

void ScoreBoard::updateTime() {
    // Fractions are cut off: 125.7 becomes 125, shown as 2 minutes and 5 seconds.
    const auto seconds = static_cast<int>(mTime);
    showDigits(TAG_SECOND_DIGITS, 2, seconds % 60);
    showDigits(TAG_MINUTE_DIGITS, 2, seconds / 60);
}

}  // namespace game
