#include "base/OperationProgress.h"

void OperationProgress::MeasureRate(double seconds) {
    if (seconds < kMinRateSeconds || bytesDone == 0) return;
    bytesPerSecond = double(bytesDone) / seconds;
    secondsLeft = double(bytesTotal > bytesDone ? bytesTotal - bytesDone : 0) / bytesPerSecond;
}
