#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace art {

/// For each file written, a hash of all that it was drawn from. While that stays the same, the
/// file need not be drawn again.
using Ledger = std::map<std::string, std::size_t>;

/// Reads the last run's ledger, if any, and deletes it: a run that is cut short vouches for
/// nothing.
Ledger takeLedger(const std::filesystem::path& path);

void saveLedger(const Ledger& ledger, const std::filesystem::path& path);

}  // namespace art
