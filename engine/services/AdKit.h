#pragma once

#include <memory>
#include <string>

namespace engine {

/// Hears what becomes of the ad units, each known by its name.
class AdListener {
public:
    virtual ~AdListener() = default;

    virtual void adViewDidReceiveAd(const std::string& unit) = 0;
    virtual void adViewDidFailToReceiveAdWithError(const std::string& unit,
                                                   const std::string& error) = 0;
    virtual void adViewWillPresentScreen(const std::string& unit) = 0;
    virtual void adViewDidDismissScreen(const std::string& unit) = 0;
    virtual void adViewWillDismissScreen(const std::string& unit) = 0;
    virtual void adViewWillLeaveApplication(const std::string& unit) = 0;
};

/// The banner-ad plug-in.
class AdKit {
public:
    virtual ~AdKit() = default;

    virtual void init() = 0;
    /// Replaces the listener set before.
    virtual void setListener(std::unique_ptr<AdListener> listener) = 0;
    virtual void show(const std::string& unit) = 0;
    virtual void cache(const std::string& unit) = 0;
};

}  // namespace engine
