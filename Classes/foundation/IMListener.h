#pragma once

#include "engine/services/AdKit.h"

namespace game {

/// Shows the home banner as soon as it has loaded, and reloads the game-over ad after each showing.
class IMListener : public engine::AdListener {
public:
    void adViewDidReceiveAd(const std::string& unit) override;
    void adViewDidFailToReceiveAdWithError(const std::string& /*unit*/,
                                           const std::string& /*error*/) override {}
    void adViewWillPresentScreen(const std::string& /*unit*/) override {}
    void adViewDidDismissScreen(const std::string& /*unit*/) override {}
    void adViewWillDismissScreen(const std::string& unit) override;
    void adViewWillLeaveApplication(const std::string& /*unit*/) override {}
};

}  // namespace game
