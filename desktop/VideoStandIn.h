#pragma once

#include "engine/services/JavaBridge.h"

namespace desktop {

/// Takes the place of the app's Java side: its rewarded video is a short clip of the game's story,
/// shown in the window.
class VideoStandIn final : public engine::JavaBridge {
public:
    std::optional<bool> callStaticBoolean(const std::string& className,
                                          const std::string& method) override;
};

}  // namespace desktop
