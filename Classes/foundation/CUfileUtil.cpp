/*
 * Reads property lists and cuts their texts into pieces; a missing key gives an empty Value, not
 * an error.
 */
#include "Classes/foundation/CUfileUtil.h"

#include "engine/Engine.h"

using namespace engine;

namespace game {
namespace {

Value valueOf(const Dictionary& dictionary, const std::string& key) {
    const auto entry = dictionary.find(key);
    return entry == dictionary.end() ? Value{} : entry->second;
}

}  // namespace

Dictionary CUfileUtil::getUserActMap(const std::string& file) {
    logLine("CUfileUtil::setUserActMap : 공격용 map을 반환한다.");
    return services().files.readDictionary(file);
}

CUfileUtil::Pieces CUfileUtil::getUserSingleNode(const Dictionary& dictionary,
                                                 const std::string& key) {
    return split(valueOf(dictionary, key).text, ",");
}

CUfileUtil::Pieces CUfileUtil::getUserNode(const Dictionary& dictionary, const std::string& outer,
                                           const std::string& inner) {
    const auto nested = valueOf(dictionary, outer).dictionary;
    return split(nested ? valueOf(*nested, inner).text : "", "::");
}

CUfileUtil::Pieces CUfileUtil::split(std::string text, const std::string& delimiter) {
    // An empty delimiter would be found again and again at the same place, and the loop below
    // would not end.
    if (delimiter.empty()) return {text};
    // With a delimiter at its end, the last piece is found like the others: "a,,b" becomes "a,,b,"
    // and gives "a", "" and "b". An empty text gives one empty piece.
    text += delimiter;
    Pieces pieces;
    for (std::size_t from = 0, to = 0; (to = text.find(delimiter, from)) != std::string::npos;
         from = to + delimiter.size()) {
        pieces.push_back(text.substr(from, to - from));
    }
    return pieces;
}

}  // namespace game
