#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/net/PageChannel.h"

namespace platform::page {

/// A page's parts (stylesheets and pictures), which the game fetches for us, within its allowance.
class Parts {
public:
    explicit Parts(PageChannel& game) : m_game(game) {}

    /// Has the game begin fetching a part, so that several arrive together.
    void prefetch(const std::string& url);

    /// Waits for a part. Empty if it could not be had.
    const std::string& part(const std::string& url);

private:
    PageChannel& m_game;
    std::set<std::string> m_asked;
    std::map<std::string, std::string> m_parts;
};

}  // namespace platform::page
