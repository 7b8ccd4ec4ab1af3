#pragma once

#include <glib-object.h>

#include "platform/Owned.h"

namespace platform::page {

/// Most objects here are GLib's.
template <typename T, auto RELEASE = g_object_unref>
using Owned = platform::Owned<T, RELEASE>;

using OwnedText = Owned<char, g_free>;

}  // namespace platform::page
