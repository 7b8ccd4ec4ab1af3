/*
 * Keeps the ledger as plain text, one file name and its hash a line.
 */
#include "tools/art/Ledger.h"

#include <fstream>
#include <sstream>

#include "tools/art/Text.h"

namespace art {

Ledger takeLedger(const std::filesystem::path& path) {
    Ledger ledger;
    std::ifstream lines(path);
    std::string file;
    // A file that cannot be opened yields no entries, and removing one that does not exist is no
    // error, so a first run starts empty.
    for (std::size_t hash = 0; lines >> file >> hash;) ledger[file] = hash;
    std::filesystem::remove(path);
    return ledger;
}

void saveLedger(const Ledger& ledger, const std::filesystem::path& path) {
    std::ostringstream lines;
    for (const auto& [file, hash] : ledger) lines << file << ' ' << hash << '\n';
    writeFile(path, lines.str());
}

}  // namespace art
