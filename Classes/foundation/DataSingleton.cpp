/*
 * Turns typed calls into reads and writes of the store's numbers and texts. Lists go through one
 * joined text, and the item functions at the end build the key from the item number.
 */
#include "Classes/foundation/DataSingleton.h"

#include <algorithm>

#include "Classes/foundation/CUfileUtil.h"
#include "Classes/foundation/StoreKeys.h"
#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

constexpr const char* SEPARATOR = "|";

}  // namespace

std::unique_ptr<DataSingleton> DataSingleton::m_pInstance;

DataSingleton* DataSingleton::getInstance() {
    // Made on the first call and without a lock, so that call must not run on two threads at once.
    if (!m_pInstance) m_pInstance.reset(new DataSingleton);
    return m_pInstance.get();
}

void DataSingleton::setValueVectorForKey(const std::vector<std::string>& values,
                                         const std::string& key) {
    std::string joined;
    for (const std::string& value : values) {
        // Compares addresses, not texts, so a later value equal to the first still gets its
        // separator.
        if (&value != values.data()) joined += SEPARATOR;
        joined += value;
    }
    store().setString(key, joined);
}

std::vector<std::string> DataSingleton::getValueVectorByKey(const std::string& key) {
    // The separator is not escaped, so a stored value must not contain it: "a|b" would come back
    // as two values.
    return CUfileUtil::split(store().getString(key, ""), SEPARATOR);
}

void DataSingleton::setItemCntForKey(int count, const std::string& key) {
    store().setInt(key, count);
}

int DataSingleton::getItemCntForKey(const std::string& key) { return store().getInt(key, 0); }

void DataSingleton::setItemAtrForKey(const std::string& key, int first, int second) {
    setValueVectorForKey({std::to_string(first), std::to_string(second)}, key);
}

void DataSingleton::setTotMoney(const std::string& key, int amount) { store().setInt(key, amount); }

int DataSingleton::getTotMoney(const std::string& key) { return store().getInt(key, 0); }

int stockOf(int item) {
    return std::max(DataSingleton::getInstance()->getItemCntForKey(keys::itemStock(item)), 0);
}

void setStockOf(int item, int count) {
    DataSingleton::getInstance()->setItemCntForKey(count, keys::itemStock(item));
}

}  // namespace game
