/*
 * Both ways of reading a wave file must return 1 for a FIFO; a blocking open would hang here, as
 * nothing writes to it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "samples/CWaveFile.h"

using namespace kestrova::test;

namespace {

TEST(WaveFileFifoTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CWaveFile wave;
    EXPECT_EQ(wave.Open(fifo), 1);
    EXPECT_EQ(wave.ReadHeaders(fifo), 1);
}

} // namespace
