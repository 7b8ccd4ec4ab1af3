#pragma once

#include <memory>

namespace platform {

template <auto RELEASE>
struct ReleaseWith {
    void operator()(auto* object) const { RELEASE(object); }
};

/// An object of a C library, with the function that gives it up.
template <class T, auto RELEASE>
using Owned = std::unique_ptr<T, ReleaseWith<RELEASE>>;

}  // namespace platform
