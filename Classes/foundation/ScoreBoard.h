#pragma once

#include <memory>

#include "engine/Sprite.h"

namespace game {

/// The bar at the top of the play screen: the stage number and the game's points.
class ScoreBoard : public engine::Sprite {
public:
    /// Null if the bar's picture is missing.
    static std::shared_ptr<ScoreBoard> create(int stage);
    ScoreBoard();

    /// Adds points to the game and, at once, to the stored wallet. Both sums are exact, lose their
    /// fraction, and stop at the limits of an int.
    void addMoney(float amount);
    /// The wallet's half of addMoney.
    static void addToWallet(float amount);
    int getMoney() const { return mMoney; }
    /// Does not redraw the digits.
    void setMoney(float value);
    void updateMoney();

    void setLevel(int stage);
    void addNumberSprite(int tag, engine::Vec2 position, float scale);

    // Displays of score, high score and time. The game uses none, and the bar makes no digits for
    // them.
    void setScore(int value);
    void addScore(int value);
    int getScore() const { return mScore; }
    void updateScore();
    void setHightScore(int value);
    void updateHighscore();
    void setTime(float seconds);
    void addTime(float seconds) { setTime(mTime + seconds); }
    float getTime() const { return mTime; }
    void updateTime();
    /// Shows the last digit of `value` on the child with this tag, if there is one.
    void changeNumber(int tag, int value);

private:
    /// The lowest digits of `value`, units first, on the children from `firstTag` on.
    void showDigits(int firstTag, int count, int value);

    /// The stage of the latest bar.
    static inline int mStageCnt2 = 0;

    int mScore = 0;
    int hiScore = 0;
    float mTime = 0;
    int mMoney = 0;
};

}  // namespace game
