// The emulated sampler's memory procedures, driven with hand-built messages, and its memory folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RawHost.h"
#include "TempDir.h"
#include "emulator/SampleDump.h"
#include "emulator/SampleMemoryFolder.h"

namespace {

// Sample and packet numbers take three bytes in these messages; a name length, where there is one,
// follows at index 3.
std::vector<uint8_t> Number(uint32_t n) {
    std::vector<uint8_t> b;
    RawHost::Put(b, n, 3);
    return b;
}

// A sampler with room for samples 1 to 4 that holds only number 2. Numbers 1, 3 and 4 are
// therefore in range but empty, while 0 and anything from 5 up are out of range; the rejection
// tests depend on that difference.
class SamplerMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.Configure("0:5=A3000+samples=4+packetlen=8", error)) << error;
        EmulatedSample s;
        s.number = 2;
        s.bits = 16;
        s.channels = 1;
        s.period = 22675;
        s.length = 5;
        s.loopControl = 1;
        s.loopEnd = 5;
        s.pitch = 60;
        s.fraction = -3;
        s.name = "Bass";
        // Five words for a length of 5 on one channel. No two bytes are alike, so a swapped or
        // lost byte shows in the transfer test.
        s.words = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A};
        bus.FirstSampler()->SetStoredSamples({s});
        ASSERT_EQ(host.Exchange(RawHost::Message(0x0001, 0x0000)).Code(), kSlaveIdentify);
    }
    RawReply Reject(const RawReply& r) {
        // Not fatal, so the reply is still returned and Rejection can read its code in the same
        // expression.
        EXPECT_EQ(r.Code(), kMessageReject);
        return r;
    }
    // Rejection code << 16 | sub-code.
    static uint32_t Rejection(const RawReply& r) {
        // Bytes 11-12 are the code and 13-14 the sub-code. Field24 takes 11 to 13 and byte 14 is
        // added below them: 00 20 00 02 becomes 0x00200002. A reply too short to hold both gives
        // 0, which matches no row.
        return r.data.size() < 15 ? 0 : (r.Field24(11) << 8) | r.data[14];
    }

    std::string error;
    CEmulatedBus bus;
    RawHost host{bus};
};

TEST_F(SamplerMemory, SendsASampleInPacketsOfTheAcknowledgedLength) {
    RawReply header = host.Exchange(RawHost::Message(0x0120, 0x0000, Number(2)));
    ASSERT_EQ(header.Code(), 0x01210000u);
    // The first 11 bytes are the message head; the fields of the header start after it.
    const std::vector<uint8_t> body(header.data.begin() + 11, header.data.end());
    // Numbers travel high byte first: the period 22675 is 0x005893, and the cents value -3 is
    // 0xFFFD in two bytes, split here over two rows.
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x02, 0x10, 0x01, 0x00, 0x58, 0x93, // number, bits, channels, period
        0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, // length, loop start
        0x00, 0x00, 0x00, 0x05, 0x01, 0x3C, 0x00, 0xFF, // loop end, control, key, zero, cents -3
        0xFD, 0x04, 'B',  'a',  's',  's',  0x00,       // name and the zero after it
    };
    EXPECT_EQ(body, expected);
    // The master asks for 4096 bytes; the sampler takes its own 8.
    RawReply ack = host.Exchange(RawHost::Begin(2, 4096));
    ASSERT_EQ(ack.Code(), kTransferAcknowledge);
    EXPECT_EQ(ack.Field24(11), 2u);
    EXPECT_EQ(ack.Field24(14), 8u);
    std::vector<uint8_t> wire;
    // Five words are 10 bytes, so at 8 bytes a packet two requests fetch them all: 8 bytes, then
    // 2.
    for (uint32_t k = 0; k < 2; ++k) {
        RawReply packet = host.Exchange(RawHost::Message(0x0103, 0x0000, Number(k)));
        ASSERT_EQ(packet.Code(), 0x01100000u);
        EXPECT_EQ(packet.Field24(11), k);
        // Data starts at byte 14, after the 11-byte head and the 3-byte packet number.
        wire.insert(wire.end(), packet.data.begin() + 14, packet.data.end());
    }
    EXPECT_EQ(wire, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The last, shorter packet ended the procedure: one more request is out of place.
    EXPECT_EQ(Rejection(Reject(host.Exchange(RawHost::Message(0x0103, 0x0000, Number(2))))), 0x00020002u);
}

TEST_F(SamplerMemory, RefusesWhatIsOutOfOrderOrNamesNoSample) {
    // One message to be refused, with the exchanges that bring the sampler into the state for it.
    // The rows share one sampler, so a row that needs an open transfer asks for the header again
    // instead of relying on the row before.
    struct Row {
        const char* what;
        std::vector<std::vector<uint8_t>> before; // exchanges first, each answered without a reject
        std::vector<uint8_t> message;
        uint32_t rejection; // code << 16 | sub-code
    };
    const auto request = [](uint32_t n) { return RawHost::Message(0x0120, 0x0000, Number(n)); };
    const auto next = [](uint32_t k) { return RawHost::Message(0x0103, 0x0000, Number(k)); };
    // Number 3 is in range but empty. The body is the number, a name length of 1 and the name "x".
    std::vector<uint8_t> rename = Number(3);
    rename.push_back(1);
    rename.push_back('x');
    // The same rename for number 9, beyond the 4 samples configured.
    std::vector<uint8_t> renameOut = Number(9);
    renameOut.push_back(1);
    renameOut.push_back('x');
    // Code 0x0020 covers both kinds of bad number: sub-code 2 for an empty one, 0 for one out of
    // range. Begin without its own header directly before it gives 0x0022 with sub-code 1, and a
    // packet number other than the next one gives 0x0011.
    const Row rows[] = {
        {"header of an empty number", {}, request(1), 0x00200002},
        {"header out of range", {}, request(5), 0x00200000},
        {"number 0 out of range", {}, request(0), 0x00200000},
        {"Begin without a header just before", {}, RawHost::Begin(2, 8), 0x00220001},
        {"Begin for another number", {request(2)}, RawHost::Begin(3, 8), 0x00220001},
        {"Begin after another message",
         {request(2), RawHost::Message(0x0001, 0x0000)},
         RawHost::Begin(2, 8),
         0x00220001},
        {"Send Next Packet outside a transfer", {}, next(0), 0x00020002},
        {"wrong packet number", {request(2), RawHost::Begin(2, 8)}, next(1), 0x00110000},
        {"packet asked for twice", {request(2), RawHost::Begin(2, 8), next(0)}, next(0), 0x00110000},
        {"Sample Name to an empty number", {}, RawHost::Message(0x0123, 0x0000, rename), 0x00200002},
        {"Sample Name out of range", {}, RawHost::Message(0x0123, 0x0000, renameOut), 0x00200000},
        {"Delete Sample of an empty number", {}, RawHost::Message(0x0124, 0x0000, Number(1)), 0x00200002},
        {"Delete Sample out of range", {}, RawHost::Message(0x0124, 0x0000, Number(7)), 0x00200000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The preparation itself must not be refused, or the reject checked below could have
        // another cause than the one the row names.
        for (const auto& m : row.before)
            ASSERT_NE(host.Exchange(m).Code(), kMessageReject);
        EXPECT_EQ(Rejection(Reject(host.Exchange(row.message))), row.rejection);
    }
    // None of it changed the memory.
    ASSERT_EQ(bus.FirstSampler()->StoredSamples().size(), 1u);
    EXPECT_EQ(bus.FirstSampler()->StoredSamples()[0].name, "Bass");
}

TEST_F(SamplerMemory, RenameAndDeleteAnswerEndOfProcedure) {
    // The body is the number, the length byte at index 3 and then the characters, with no zero
    // after them.
    std::vector<uint8_t> body = Number(2);
    body.push_back(4);
    body.insert(body.end(), {'L', 'e', 'a', 'd'});
    EXPECT_EQ(host.Exchange(RawHost::Message(0x0123, 0x0000, body)).Code(), kEndOfProcedure);
    EXPECT_EQ(bus.FirstSampler()->StoredSamples()[0].name, "Lead");
    // A name length that does not match the message is a wrong additional length.
    body[3] = 9;
    EXPECT_TRUE(host.Exchange(RawHost::Message(0x0123, 0x0000, body)).Check(0x09, 0x86));
    // Delete is still accepted after the malformed rename, and sample 2 is still there to be
    // deleted.
    EXPECT_EQ(host.Exchange(RawHost::Message(0x0124, 0x0000, Number(2))).Code(), kEndOfProcedure);
    EXPECT_TRUE(bus.FirstSampler()->StoredSamples().empty());
}

TEST(SampleMemoryFolder, SavedMemoryLoadsBackAndDeletedSamplesLeaveTheFolder) {
    kestrova::test::TempDir dir;
    EmulatedSample a;
    a.number = 7;
    a.bits = 16;
    a.channels = 2;
    a.period = 31250;
    a.length = 3;
    a.loopStart = 1;
    a.loopEnd = 3;
    a.loopControl = 0;
    a.pitch = 64;
    a.fraction = -12;
    a.name = "Strings";
    // Three frames of two channels are six words. The last two are the limits of a signed 16-bit
    // word, so clipping or a lost sign would show.
    a.words = {1, -1, 2, -2, 32767, -32768};
    EmulatedSample b = a;
    b.number = 2;
    b.name = "Keys";
    std::string error;
    // Passed with number 7 before number 2, so the order checked after loading does not come from
    // the order of saving.
    ASSERT_TRUE(SaveSampleMemory({a, b}, dir.Path(), error)) << error;
    std::vector<EmulatedSample> loaded;
    ASSERT_TRUE(LoadSampleDump(dir.Path(), loaded, error)) << error;
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].number, 2u); // kept in number order
    const EmulatedSample& s = loaded[1];
    EXPECT_EQ(s.name, "Strings");
    EXPECT_EQ(s.words, a.words);
    EXPECT_EQ(s.fraction, -12);
    EXPECT_EQ(s.loopStart, 1u);
    EXPECT_EQ(s.period, 31250u);
    // Saving makes the folder match the list given: sample 2 is no longer in it, so its file has
    // to go, or a deleted sample would be left behind.
    ASSERT_TRUE(SaveSampleMemory({a}, dir.Path(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.File("sample-002.wav")));
    ASSERT_TRUE(LoadSampleDump(dir.Path(), loaded, error)) << error;
    // loaded still held two samples, so a size of 1 shows that loading replaces the contents and
    // does not append.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "Strings");
}

TEST(SampleMemoryFolder, HostileManifestsAreRefused) {
    // 16777216 is 2^24, the first number that does not fit in three bytes. The two long entries
    // have the same fields and differ only in the file they name.
    const std::pair<const char*, const char*> rows[] = {
        {"not json", "{"},
        {"no samples", "{\"x\": 1}"},
        {"a path out of the folder",
         "{\"samples\": [{\"number\": 1, \"bits\": 16, \"channels\": 1, \"period\": 22675, "
         "\"length\": 1, \"loop_start\": 0, \"loop_end\": 1, \"loop_control\": 1, \"pitch\": 60, "
         "\"fraction\": 0, \"name\": \"a\", \"file\": \"../secret.wav\"}]}"},
        {"a number beyond 24 bits", "{\"samples\": [{\"number\": 16777216}]}"},
        {"a missing file",
         "{\"samples\": [{\"number\": 1, \"bits\": 16, \"channels\": 1, \"period\": 22675, "
         "\"length\": 1, \"loop_start\": 0, \"loop_end\": 1, \"loop_control\": 1, \"pitch\": 60, "
         "\"fraction\": 0, \"name\": \"a\", \"file\": \"gone.wav\"}]}"},
    };
    for (auto [what, text] : rows) {
        SCOPED_TRACE(what);
        kestrova::test::TempDir dir;
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before it is loaded.
        std::ofstream(dir.File("manifest.json")) << text;
        std::vector<EmulatedSample> loaded;
        std::string error;
        EXPECT_FALSE(LoadSampleDump(dir.Path(), loaded, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(loaded.empty());
    }
}

} // namespace
