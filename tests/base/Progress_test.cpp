// A pause that Cancel cuts short, and the rate of a long operation measured once it means something.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/CancellableSleep.h"
#include "base/OperationProgress.h"

namespace {

TEST(CancellableSleep, ReturnsAtOnceWhenCancelledAndWaitsOtherwise) {
    CancelToken cancel;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    EXPECT_TRUE(SleepUnlessCancelled(30, cancel));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));

    cancel.Cancel();
    EXPECT_FALSE(SleepUnlessCancelled(60000, cancel)); // would hang the test if it did not return
    cancel.Reset();

    // A Cancel from another thread ends a long pause in a slice or two, not at its end.
    std::thread other([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cancel.Cancel();
    });
    EXPECT_FALSE(SleepUnlessCancelled(60000, cancel));
    other.join();
    EXPECT_TRUE(SleepUnlessCancelled(0, CancelToken{}));
}

TEST(OperationProgress, RateAndTimeLeftOnlyFromAMeasurementThatSaysSomething) {
    OperationProgress p;
    p.bytesTotal = 1000;
    p.bytesDone = 100;
    p.MeasureRate(OperationProgress::kMinRateSeconds / 2);
    EXPECT_EQ(p.bytesPerSecond, 0.0);
    EXPECT_LT(p.secondsLeft, 0.0);

    p.MeasureRate(1.0);
    EXPECT_DOUBLE_EQ(p.bytesPerSecond, 100.0);
    EXPECT_DOUBLE_EQ(p.secondsLeft, 9.0);

    p.bytesDone = 1200; // more than announced: nothing is left, never a negative time
    p.MeasureRate(2.0);
    EXPECT_DOUBLE_EQ(p.secondsLeft, 0.0);

    OperationProgress none;
    none.MeasureRate(5.0); // nothing done yet: no rate
    EXPECT_EQ(none.bytesPerSecond, 0.0);
}

} // namespace
