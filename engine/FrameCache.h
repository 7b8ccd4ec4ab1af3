#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/Picture.h"
#include "engine/services/AssetFiles.h"

namespace engine {

/// Finds pictures by name. It remembers for good where each frame of a sheet lies, but keeps no
/// picture alive: that is up to whoever shows it. What cannot be found is reported by name and
/// comes back null.
class FrameCache {
public:
    explicit FrameCache(AssetFiles& files) : m_files(files) {}

    /// Learns the frames that "X.plist" lists, as parts of "X.png".
    void addSheet(const std::string& frameList);

    /// A frame of a sheet that has been added.
    FrameRef frame(const std::string& name);

    /// The whole of a picture file.
    FrameRef file(const std::string& name);

private:
    struct Place {
        std::string sheet;
        PixelRect rect;
    };

    AssetFiles& m_files;
    std::unordered_set<std::string> m_frameLists;
    std::unordered_map<std::string, Place> m_places;
    std::unordered_map<std::string, std::weak_ptr<const Picture>> m_pictures;
};

}  // namespace engine
