#pragma once

#include <cstdint>
#include <string>

// Where a long operation (a batch, a receive, a list, a conversion) stands, for bars and "time left".
// Counts that do not apply stay 0.
struct OperationProgress {
    int32_t item = 0; // 1-based number of the item in work (sample n of m)
    int32_t itemCount = 0;
    int32_t packet = 0; // packets done in the current item
    int32_t packetCount = 0;
    uint64_t bytesDone = 0; // over the whole operation
    uint64_t bytesTotal = 0;
    double bytesPerSecond = 0.0; // 0 until there is a measurement
    double secondsLeft = -1.0;   // < 0: not known yet

    // Rate and time left from bytesDone after this many seconds of work; a measurement over less than
    // kMinRateSeconds (or of nothing) says nothing and leaves them as they were.
    void MeasureRate(double seconds);
    static constexpr double kMinRateSeconds = 0.1;
};

// secondsLeft as a clock, "0:14" or "1:02:03"; empty while it is not known. Each front end adds its words.
std::string TimeLeftClock(const OperationProgress& progress);
