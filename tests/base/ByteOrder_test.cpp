// Every multi-byte number of the program goes through these: check each width both ways, at the edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ByteOrder.h"

namespace {

TEST(ByteOrder, EachWidthReadsWhatItWritesInTheRightOrder) {
    uint8_t b[4] = {};
    PutBe16(b, 0x1234);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 2)), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(GetBe16(b), 0x1234u);
    PutBe24(b, 0xABCDEF);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 3)), (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(GetBe24(b), 0xABCDEFu);
    PutBe32(b, 0x89ABCDEF);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 4)), (std::vector<uint8_t>{0x89, 0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(GetBe32(b), 0x89ABCDEFu);
    PutLe16(b, 0x1234);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 2)), (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(GetLe16(b), 0x1234u);
    PutLe32(b, 0x89ABCDEF);
    EXPECT_EQ((std::vector<uint8_t>(b, b + 4)), (std::vector<uint8_t>{0xEF, 0xCD, 0xAB, 0x89}));
    EXPECT_EQ(GetLe32(b), 0x89ABCDEFu);
}

TEST(ByteOrder, WritersKeepOnlyTheirWidthAndReadersTakeHighBytesUnsigned) {
    uint8_t b[5] = {0, 0, 0, 0, 0x77};
    PutBe24(b, 0xFF123456); // the top byte does not fit and is dropped
    EXPECT_EQ(GetBe24(b), 0x123456u);
    EXPECT_EQ(b[3], 0u);
    PutBe16(b, 0xFFFF8001);
    EXPECT_EQ(GetBe16(b), 0x8001u);
    EXPECT_EQ(b[4], 0x77u); // nothing written past the field
    const uint8_t high[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(GetBe32(high), 0xFFFFFFFFu);
    EXPECT_EQ(GetLe32(high), 0xFFFFFFFFu);
}

TEST(ByteOrder, AppendersGrowTheBufferByTheirWidth) {
    std::vector<uint8_t> out;
    AppendLe16(out, 0x0102);
    AppendLe32(out, 0x03040506);
    AppendBe16(out, 0x0708);
    AppendBe32(out, 0x090A0B0C);
    EXPECT_EQ(out,
              (std::vector<uint8_t>{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}));
}

} // namespace
