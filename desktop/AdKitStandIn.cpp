/*
 * Logs each request and answers init with one report to the listener.
 */
#include "desktop/AdKitStandIn.h"

#include "engine/Engine.h"

namespace desktop {

void AdKitStandIn::init() {
    engine::logLine("ad kit: init");
    // Posted, so a listener set after init can still be told; this object must outlive the posted
    // call.
    engine::frameLoop()->post([this] {
        if (m_listener) m_listener->adViewDidReceiveAd("home");
    });
}

void AdKitStandIn::show(const std::string& unit) {
    engine::logLine("ad kit: show %s", unit.c_str());
}

void AdKitStandIn::cache(const std::string& unit) {
    engine::logLine("ad kit: cache %s", unit.c_str());
}

}  // namespace desktop
