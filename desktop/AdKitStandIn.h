#pragma once

#include <memory>

#include "engine/services/AdKit.h"

namespace desktop {

/// Reports the unit "home" as received and logs what it is asked. It draws nothing and contacts
/// nobody.
class AdKitStandIn final : public engine::AdKit {
public:
    void init() override;
    void setListener(std::unique_ptr<engine::AdListener> listener) override {
        m_listener = std::move(listener);
    }
    void show(const std::string& unit) override;
    void cache(const std::string& unit) override;

private:
    std::unique_ptr<engine::AdListener> m_listener;
};

}  // namespace desktop
