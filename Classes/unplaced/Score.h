#pragma once

#include <string>

namespace game {

/// A score, an amount of money and a text, kept together.
class Score {
public:
    virtual ~Score() = default;

    void setScore(int value) { score = value; }
    int getScore() const { return score; }
    void setMoney(int value) { money = value; }
    int getMoney() const { return money; }
    void setStr(const std::string& text) { str = text; }
    std::string getStr() const { return str; }

private:
    int score = 0;
    int money = 0;
    std::string str;
};

}  // namespace game
