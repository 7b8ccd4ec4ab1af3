#pragma once

#include <malloc.h>

namespace platform {

/// Memory that is new to the process costs more time than decoding a picture into it does. So all
/// threads share one heap, in which the next scene's pictures take the place of the last one's, and
/// what is free goes back to the system only when asked. Make this before any thread is started.
struct Heap {
    Heap() {
        constexpr int LARGEST_REUSED_BLOCK = 16 << 20;
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_MMAP_THRESHOLD, LARGEST_REUSED_BLOCK);
        mallopt(M_TRIM_THRESHOLD, -1);
    }

    static void giveBack() { malloc_trim(0); }
};

}  // namespace platform
