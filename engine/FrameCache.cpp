/*
 * Turns names into frames in two steps: addSheet records where each listed frame lies, and frame
 * later cuts it out of the sheet that file supplies. Pictures are held weakly, so frames in use
 * share one Picture, and a name asked for after the last has gone gets a new one.
 */
#include "engine/FrameCache.h"

#include <charconv>
#include <optional>

#include "engine/Log.h"

namespace engine {
namespace {

/// Reads "x,y,w,h".
std::optional<PixelRect> parseRect(const std::string& text) {
    PixelRect rect;
    const char* next = text.data();
    const char* const end = next + text.size();
    for (int* field : {&rect.x, &rect.y, &rect.width, &rect.height}) {
        // A comma must precede all but the first number. "1,2,3" fails at the fourth field, where
        // the text has run out.
        if (field != &rect.x && (next == end || *next++ != ',')) return std::nullopt;
        const auto [stop, error] = std::from_chars(next, end, *field);
        if (error != std::errc{}) return std::nullopt;
        next = stop;
    }
    // Text left over after the fourth number makes the whole entry invalid.
    return next == end ? std::optional(rect) : std::nullopt;
}

}  // namespace

void FrameCache::addSheet(const std::string& frameList) {
    // The name is noted before the list is read, so a list that fails is reported once and not
    // tried again.
    if (!m_frameLists.insert(frameList).second) return;
    const Dictionary frames = m_files.readDictionary(frameList);
    if (frames.empty()) logError("missing or unreadable frame list: %s", frameList.c_str());

    const std::string sheet = frameList.substr(0, frameList.rfind('.')) + ".png";
    for (const auto& [name, value] : frames) {
        // Entries that do not parse are skipped, and a name that an earlier sheet also used now
        // points to this one.
        if (const auto rect = parseRect(value.text)) m_places[name] = {sheet, *rect};
    }
}

FrameRef FrameCache::frame(const std::string& name) {
    const auto place = m_places.find(name);
    const FrameRef part =
        place == m_places.end() ? nullptr : cutFrame(file(place->second.sheet), place->second.rect);
    if (!part) {
        logError("missing frame: %s", name.c_str());
        return nullptr;
    }
    return std::make_shared<SpriteFrame>(SpriteFrame{name, part->picture, part->rect});
}

FrameRef FrameCache::file(const std::string& name) {
    // An unknown name gets an empty entry here, which locks to null just as an expired one does.
    std::shared_ptr<const Picture> picture = m_pictures[name].lock();
    if (!picture) {
        const std::optional<PixelRect> bounds = m_files.pictureBounds(name);
        if (!bounds) {
            logError("missing or unreadable picture: %s", name.c_str());
            return nullptr;
        }
        picture = std::make_shared<Picture>(Picture{name, {}, *bounds});
        m_pictures[name] = picture;
    }
    return std::make_shared<SpriteFrame>(SpriteFrame{name, picture, picture->bounds});
}

}  // namespace engine
