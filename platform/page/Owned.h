#pragma once

#include <glib-object.h>

#include <memory>

namespace platform::page {

template <auto Release>
struct Releaser {
    void operator()(auto* object) const { Release(object); }
};

/// Owns an object of a C library, and gives it up through `Release`.
template <typename T, auto Release = g_object_unref>
using Owned = std::unique_ptr<T, Releaser<Release>>;

using OwnedText = Owned<char, g_free>;

}  // namespace platform::page
