/*
 * Gets parts from the game and remembers them, along with what has been asked for ahead.
 */
#include "platform/page/Parts.h"

namespace platform::page {

void Parts::prefetch(const std::string& url) {
    if (!PageChannel::carries(url) || m_parts.contains(url) || !m_asked.insert(url).second) return;
    m_game.sendRequest(PageRequest::Prefetch, url);
}

const std::string& Parts::part(const std::string& url) {
    // The entry stays even if nothing arrives, so a failed part is not requested again.
    const auto [part, isNew] = m_parts.try_emplace(url);
    if (isNew && PageChannel::carries(url)) {
        m_game.sendRequest(PageRequest::Part, url);
        part->second = m_game.receivePart();
    }
    return part->second;
}

}  // namespace platform::page
