// The dump of received samples: WAV files with smpl chunk and the manifest.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "RawHost.h"
#include "TempDir.h"
#include "emulator/SampleDump.h"

namespace {

// Sends two short samples to the emulated sampler, lets the bus write its dump and reads the
// manifest and the first WAV file back from disk. Each sample takes three exchanges in a fixed
// order: header, begin, then the packet that completes it. The WAV is checked at fixed byte
// offsets, so the assertions rely on the order of its chunks: a 44-byte header with the data size
// at its end, the audio, then smpl.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}

// A file that cannot be opened gives an empty vector, which the size check in the test then
// catches.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(SampleDump, WavWithSmplAndManifestInTheOrderReceived) {
    CEmulatedBus bus;
    bus.AddSampler(0, 5);
    RawHost host(bus);
    // Number 2 goes first, so a dump sorted by number would fail the manifest checks.
    struct Sent {
        uint32_t number;
        const char* name;
        uint8_t loopControl;
        int16_t cents;
    } sent[] = {{2, "pad", 0, -25}, {1, "bell\x01", 1, 30}};
    for (const auto& s : sent) {
        std::vector<uint8_t> header = RawHost::Header(s.number, s.name, 3, 1, 22675, 0, 3, s.loopControl, 61);
        // The cents go in as a signed 16-bit value, high byte first: -25 is 0xFFE7 and becomes FF
        // E7.
        header[34] = uint8_t(uint16_t(s.cents) >> 8);
        header[35] = uint8_t(s.cents);
        ASSERT_EQ(host.Exchange(header).Code(), kTransferAcknowledge);
        ASSERT_EQ(host.Exchange(RawHost::Begin(s.number, 2048)).Code(), kSendNextPacket);
        // Six bytes are the three 16-bit frames that the header announced, so packet 0 is also the
        // last and the answer is the end of the procedure.
        ASSERT_EQ(host.Exchange(RawHost::Packet(0, {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x01})).Code(),
                  kEndOfProcedure);
    }
    kestrova::test::TempDir dir;
    std::string error;
    ASSERT_TRUE(bus.WriteDump(dir.Path() + "/dump", error)) << error;

    std::ifstream manifestFile(dir.Path() + "/dump/manifest.json");
    // With exceptions off, a missing or broken manifest yields a discarded value and not a throw.
    nlohmann::json manifest = nlohmann::json::parse(manifestFile, nullptr, false);
    ASSERT_FALSE(manifest.is_discarded());
    ASSERT_EQ(manifest["samples"].size(), 2u);
    const auto& first = manifest["samples"][0];
    EXPECT_EQ(first["number"], 2);
    EXPECT_EQ(first["name"], "pad");
    EXPECT_EQ(first["period"], 22675);
    EXPECT_EQ(first["length"], 3);
    EXPECT_EQ(first["loop_end"], 3);
    EXPECT_EQ(first["pitch"], 61);
    EXPECT_EQ(first["fraction"], -25);
    EXPECT_EQ(manifest["samples"][1]["name"], "bell?"); // control characters never reach the files
    EXPECT_EQ(manifest["samples"][1]["loop_control"], 1);

    std::vector<uint8_t> wav = ReadAll(dir.Path() + "/dump/" + first["file"].get<std::string>());
    // 44 header bytes, 6 of audio, 8 for the smpl chunk's ID and size, and 60 for its 36 fixed
    // bytes and one 24-byte loop.
    ASSERT_GE(wav.size(), 44u + 6 + 8 + 60);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Le32(wav, 24), 44101u); // 1e9 / 22675 rounded
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(Le32(wav, 40), 6u);
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.begin() + 50),
              (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0x01, 0x00})); // little-endian again
    // 44 + 6; the audio has an even size, so no pad byte comes between.
    const size_t smpl = 50;
    EXPECT_EQ(std::string(wav.begin() + smpl, wav.begin() + smpl + 4), "smpl");
    // Played 25 cents lower at key 61: the sample lies 25 cents above 61.
    EXPECT_EQ(Le32(wav, smpl + 8 + 12), 61u);
    // The fraction is in units of a semitone / 2^32, so 25 cents give 0x40000000. The shift needs
    // 64 bits, as 25 << 32 does not fit in 32.
    EXPECT_EQ(Le32(wav, smpl + 8 + 16), uint32_t((25ull << 32) / 100));
    EXPECT_EQ(Le32(wav, smpl + 8 + 28), 1u);      // one loop: forward-looped
    EXPECT_EQ(Le32(wav, smpl + 8 + 36 + 12), 3u); // loop end as received
    // The sampler's name inside the file, as the one WAV writer puts it.
    const std::string text(wav.begin(), wav.end());
    // The byte after the ID is the low byte of the chunk size, which includes the terminating
    // zero: 4 for "pad".
    EXPECT_NE(text.find(std::string("INAM") + char(first["name"].get<std::string>().size() + 1)),
              std::string::npos);
    EXPECT_NE(text.find(first["name"].get<std::string>() + '\0'), std::string::npos);
    EXPECT_NE(text.find("ISFT"), std::string::npos);

    // On Linux no folder can be created under /proc, so this fails even with no sample to write.
    EXPECT_FALSE(WriteSampleDump({}, "/proc/no-such-folder/dump", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
