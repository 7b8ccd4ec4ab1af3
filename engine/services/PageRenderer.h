#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Image.h"

namespace engine {

/// A web page, laid out and painted from its top to its bottom.
struct Page {
    struct Link {
        PixelRect area;
        std::string url;  ///< Absolute.
    };

    Image image;  ///< Opaque; as wide as the view and at least as high.
    std::vector<Link> links;
};

/// Turns web addresses into pictures of their pages.
class PageRenderer {
public:
    /// Receives the page, or nothing if it could not be loaded.
    using Done = std::function<void(std::optional<Page>)>;

    /// A load under way. Destroying it abandons the load without waiting for the network or the
    /// layout; `done` is not called once the destructor has returned.
    class Load {
    public:
        virtual ~Load() = default;
    };

    virtual ~PageRenderer() = default;

    /// Returns at once. The page is fitted to a view of `width` x `height` pixels; `done` is called
    /// once, on any thread. Only http and https addresses load.
    virtual std::unique_ptr<Load> load(const std::string& url, int width, int height,
                                       Done done) = 0;
};

}  // namespace engine
