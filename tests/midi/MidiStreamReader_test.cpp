#include <gtest/gtest.h>

#include "midi/MidiStreamReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Seen {
    MidiEventKind kind;
    MidiProblem problem;
    Bytes bytes;
};

std::vector<Seen> Read(const Bytes& in, size_t piece = 1) {
    CMidiStreamReader reader;
    for (size_t pos = 0; pos < in.size(); pos += piece)
        reader.Feed(in.data() + pos, std::min(piece, in.size() - pos));
    std::vector<Seen> out;
    MidiEvent e;
    while (reader.Next(e))
        out.push_back({e.kind, e.problem, e.bytes});
    return out;
}

TEST(MidiStreamReader, CutsTheStreamIntoMessagesWhateverComes) {
    using K = MidiEventKind;
    using P = MidiProblem;
    struct Case {
        const char* what;
        Bytes in;
        std::vector<Seen> out;
    };
    const Case cases[] = {
        {"running status",
         {0x90, 60, 100, 62, 100},
         {{K::Channel, P::None, {0x90, 60, 100}}, {K::Channel, P::None, {0x90, 62, 100}}}},
        {"real-time inside a SysEx",
         {0xF0, 0x43, 0xF8, 0x10, 0xFE, 0xF7},
         {{K::RealTime, P::None, {0xF8}},
          {K::RealTime, P::None, {0xFE}},
          {K::SysEx, P::None, {0xF0, 0x43, 0x10, 0xF7}}}},
        {"real-time inside running status",
         {0xB0, 7, 0xF8, 100},
         {{K::RealTime, P::None, {0xF8}}, {K::Channel, P::None, {0xB0, 7, 100}}}},
        {"SysEx cut by a note",
         {0xF0, 0x43, 0x10, 0x90, 60, 1},
         {{K::Problem, P::TruncatedSysEx, {0xF0, 0x43, 0x10}}, {K::Channel, P::None, {0x90, 60, 1}}}},
        {"SysEx cut by another SysEx",
         {0xF0, 0x7E, 0xF0, 0x7E, 0x00, 0xF7},
         {{K::Problem, P::TruncatedSysEx, {0xF0, 0x7E}}, {K::SysEx, P::None, {0xF0, 0x7E, 0x00, 0xF7}}}},
        {"end with no start",
         {0xF7, 0xF0, 0xF7},
         {{K::Problem, P::StrayEnd, {0xF7}}, {K::SysEx, P::None, {0xF0, 0xF7}}}},
        {"data with no status",
         {0x01, 0x02, 0xF8},
         {{K::Problem, P::StrayData, {0x01, 0x02}}, {K::RealTime, P::None, {0xF8}}}},
        {"a SysEx ends running status",
         {0x90, 60, 1, 0xF0, 0xF7, 61, 1},
         {{K::Channel, P::None, {0x90, 60, 1}}, {K::SysEx, P::None, {0xF0, 0xF7}}}},
        {"undefined status",
         {0xF4, 0xC0, 5},
         {{K::Problem, P::Undefined, {0xF4}}, {K::Channel, P::None, {0xC0, 5}}}},
        {"a note cut by a new status",
         {0x90, 60, 0x80, 60, 0},
         {{K::Problem, P::StrayData, {0x90, 60}}, {K::Channel, P::None, {0x80, 60, 0}}}},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(1), size_t(3), size_t(64)}) {
            const auto seen = Read(c.in, piece);
            ASSERT_EQ(seen.size(), c.out.size()) << c.what;
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_EQ(seen[i].kind, c.out[i].kind) << c.what << " #" << i;
                EXPECT_EQ(seen[i].problem, c.out[i].problem) << c.what << " #" << i;
                EXPECT_EQ(seen[i].bytes, c.out[i].bytes) << c.what << " #" << i;
            }
        }
    }
}

TEST(MidiStreamReader, AnEndlessSysExIsDroppedNotKept) {
    CMidiStreamReader reader;
    Bytes start = {0xF0};
    reader.Feed(start.data(), 1);
    Bytes chunk(4096, 0x11);
    for (int i = 0; i < 64; ++i)
        reader.Feed(chunk.data(), chunk.size());
    const Bytes end = {0xF7, 0xF0, 0x01, 0xF7};
    reader.Feed(end.data(), end.size());
    MidiEvent e;
    ASSERT_TRUE(reader.Next(e));
    EXPECT_EQ(e.problem, MidiProblem::SysExTooLong);
    EXPECT_LE(e.bytes.size(), 16u);
    ASSERT_TRUE(reader.Next(e));
    EXPECT_EQ(e.bytes, (Bytes{0xF0, 0x01, 0xF7}));
    EXPECT_FALSE(reader.Next(e));
}

} // namespace
