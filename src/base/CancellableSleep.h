#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/CancelToken.h"

// Sleeps up to `milliseconds`, in short slices, and returns early once the token is cancelled, so a
// Cancel is taken within a few milliseconds however long the pause. true when the whole time passed.
inline bool SleepUnlessCancelled(int milliseconds, const CancelToken& cancel) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (cancel.IsCancelled()) return false;
        const auto now = Clock::now();
        if (now >= until) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(10), until - now));
    }
}
