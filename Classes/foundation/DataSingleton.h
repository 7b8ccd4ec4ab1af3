#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {

/// Named access to the store. It keeps nothing itself. A list is stored as its texts joined by "|".
class DataSingleton {
public:
    static DataSingleton* getInstance();

    void setValueVectorForKey(const std::vector<std::string>& values, const std::string& key);
    /// Never empty: a key that was never written gives one empty text.
    std::vector<std::string> getValueVectorByKey(const std::string& key);

    void setItemCntForKey(int count, const std::string& key);
    int getItemCntForKey(const std::string& key);
    /// Stores a pair of attributes as "first|second".
    void setItemAtrForKey(const std::string& key, int first, int second);

    void setTotMoney(const std::string& key, int amount);
    int getTotMoney(const std::string& key);

private:
    DataSingleton() = default;

    static std::unique_ptr<DataSingleton> m_pInstance;
};

/// How many of an item the player owns. A stored count below 0 is none.
int stockOf(int item);
void setStockOf(int item, int count);

}  // namespace game
