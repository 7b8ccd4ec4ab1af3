#pragma once

#include <future>
#include <map>
#include <memory>

#include "engine/Drawing.h"
#include "platform/sdl/Owned.h"
#include "platform/storage/AssetFolders.h"

namespace platform {

/// Gets a renderer the pixels of pictures. Those that are needed together are decoded side by side,
/// each on a thread of its own.
class Decoder {
public:
    explicit Decoder(const AssetFolders& assets);

    /// Starts on the files among these quads that no renderer has seen yet. True if all are done.
    bool prepare(const engine::DrawList& quads);
    /// Waits if need be. Null if the picture cannot be decoded.
    Surface take(const std::shared_ptr<const engine::Picture>& picture);
    /// Lets go of what has not been taken.
    void clear() { m_started.clear(); }

private:
    const AssetFolders& m_assets;
    std::map<std::shared_ptr<const engine::Picture>, std::future<Surface>> m_started;
};

}  // namespace platform
