#include "base/OperationProgress.h"

#include <cmath>
#include <cstdio>

void OperationProgress::MeasureRate(double seconds) {
    if (seconds < kMinRateSeconds || bytesDone == 0) return;
    bytesPerSecond = double(bytesDone) / seconds;
    secondsLeft = double(bytesTotal > bytesDone ? bytesTotal - bytesDone : 0) / bytesPerSecond;
}

std::string TimeLeftClock(const OperationProgress& progress) {
    if (progress.secondsLeft < 0.0) return "";
    const long long seconds = std::llround(progress.secondsLeft);
    char text[64];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}
