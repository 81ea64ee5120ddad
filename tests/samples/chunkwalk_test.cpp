// The one chunk walk: each header once, in order, a missing pad byte forgiven, a hostile size stopped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "samples/ChunkWalk.h"

namespace {

struct Walked {
    std::string id;
    uint64_t pos;
    uint32_t size;
    bool fits;
};

std::vector<Walked> Walk(const std::vector<uint8_t>& bytes, bool bigEndian = false,
                         uint32_t most = UINT32_MAX) {
    CChunkWalk walk(
        [&bytes](uint64_t pos, uint8_t* out, size_t n) {
            if (pos + n > bytes.size()) return false;
            std::memcpy(out, bytes.data() + pos, n);
            return true;
        },
        bytes.size(), bigEndian, 12, most);
    std::vector<Walked> out;
    for (ChunkHeader c; walk.Next(c);)
        out.push_back({std::string(c.id, 4), c.pos, c.size, c.fits});
    return out;
}

void PutChunk(std::vector<uint8_t>& b, const char* id, uint32_t size, bool bigEndian = false,
              bool pad = true) {
    const size_t at = b.size();
    b.resize(at + 8 + size + (pad ? (size & 1u) : 0), 0x01);
    std::memcpy(b.data() + at, id, 4);
    for (int i = 0; i < 4; ++i)
        b[at + 4 + size_t(i)] = uint8_t(bigEndian ? size >> (24 - 8 * i) : size >> (8 * i));
    if (pad && (size & 1u)) b.back() = 0;
}

std::vector<uint8_t> Head(const char* form = "RIFF", const char* type = "WAVE") {
    std::vector<uint8_t> b(12, 0);
    std::memcpy(b.data(), form, 4);
    std::memcpy(b.data() + 8, type, 4);
    return b;
}

TEST(ChunkWalk, EachHeaderInOrderWithPadBytesAndWithoutThem) {
    std::vector<uint8_t> b = Head();
    PutChunk(b, "fmt ", 16);
    PutChunk(b, "LIST", 5);               // padded
    PutChunk(b, "junk", 3, false, false); // its writer forgot the pad byte
    PutChunk(b, "data", 4);
    const auto walked = Walk(b);
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0].id, "fmt ");
    EXPECT_EQ(walked[1].id, "LIST");
    EXPECT_EQ(walked[2].id, "junk");
    EXPECT_EQ(walked[3].id, "data");
    EXPECT_EQ(walked[3].pos, 12u + 24 + 14 + 11);
    EXPECT_TRUE(walked[3].fits);
}

TEST(ChunkWalk, AHostileSizeEndsTheWalkAndTheLimitStopsAChain) {
    std::vector<uint8_t> b = Head();
    PutChunk(b, "fmt ", 16);
    PutChunk(b, "data", 0);
    for (size_t i = b.size() - 4; i < b.size(); ++i)
        b[i] = 0xFF; // claims 4 GB
    auto walked = Walk(b);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_FALSE(walked[1].fits);
    EXPECT_EQ(walked[1].size, 0xFFFFFFFFu);

    std::vector<uint8_t> chain = Head();
    for (int i = 0; i < 100; ++i)
        PutChunk(chain, "junk", 0);
    EXPECT_EQ(Walk(chain, false, 10).size(), 10u);
    EXPECT_EQ(Walk(chain).size(), 100u);
    b.resize(15);
    EXPECT_TRUE(Walk(b).empty()); // no whole header
}

TEST(ChunkWalk, IffSizesAreBigEndian) {
    std::vector<uint8_t> b = Head("FORM", "AIFF");
    PutChunk(b, "COMM", 18, true);
    PutChunk(b, "SSND", 7, true);
    const auto walked = Walk(b, true);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0].size, 18u);
    EXPECT_EQ(walked[1].id, "SSND");
    EXPECT_EQ(walked[1].pos, 12u + 26);
}

} // namespace
