// Whole batches through the real CScsiPort to the emulated sampler, checked against the files.
#include <gtest/gtest.h>

#include "TransferFixture.h"

namespace {

struct ArrivalCase {
    const char* label;
    uint16_t channels;
    uint32_t frames;
    bool loopedWhole; // a forward loop over exactly the whole sample: no zero tail
    bool smpl;        // with a smpl chunk (root key, fine tune, a loop)
    uint32_t loopStart, loopEnd;
    uint32_t packetLength;
    bool loneWord; // stereo data with one word more than whole frames
    uint32_t rate;
};

const ArrivalCase kArrivalCases[] = {
    {"mono_unlooped_many_packets", 1, 700, false, false, 0, 0, 64, false, 44100},
    {"mono_looped_whole", 1, 900, true, true, 0, 899, 256, false, 22050},
    {"mono_loop_inside", 1, 500, false, true, 100, 400, 300, false, 48000},
    {"stereo_unlooped", 2, 800, false, false, 0, 0, 1000, false, 44100},
    {"stereo_looped_whole", 2, 640, true, true, 0, 639, 2048, false, 32000},
    {"split_every_word", 1, 120, false, false, 0, 0, 17, false, 44100}, // one data byte per packet
    {"split_odd_bytes", 2, 150, false, true, 10, 20, 19, false, 8000},  // three data bytes per packet
    {"stereo_lone_word", 2, 333, false, false, 0, 0, 128, true, 44100},
    {"stereo_lone_word_looped", 2, 200, true, true, 0, 199, 97, true, 44100},
    {"a3000_packets", 2, 5000, false, false, 0, 0, 4096, false, 44100},
};

class ArrivalTest : public TransferFixture, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, EverySampleArrivesUnderItsNumberExactlyAsTheFileHoldsIt) {
    const ArrivalCase& c = GetParam();
    MakeBus("0:0=disk,0:5=A4000+packetlen=" + std::to_string(c.packetLength));
    const char* names[] = {"", "abc", "ABCDEFGHIJKLMNOP", "twenty-characters-xx"};
    std::vector<std::vector<int16_t>> audio;
    for (int i = 0; i < 4; ++i) {
        WavFile f;
        f.channels = c.channels;
        f.rate = c.rate;
        f.words = kestrova::test::Sine(110.0 * (i + 1), c.rate, c.frames, c.channels);
        for (size_t w = 0; w < f.words.size(); w += 7)
            f.words[w] = int16_t(-32768 + int(w)); // extremes
        if (c.loneWord) f.words.push_back(0x1234);
        f.smpl = c.smpl;
        f.unityNote = uint32_t(40 + i);
        f.pitchFraction = 0x80000000u; // 50 cents
        f.loopType = 0;
        f.loopStart = c.loopStart;
        f.loopEnd = c.loopEnd;
        audio.push_back(f.words);
        AddWav("file" + std::to_string(i) + ".wav", f);
    }
    ASSERT_EQ(list.m_sampleList.size(), 4u);
    int i = 0;
    for (auto& entry : list.m_sampleList)
        entry.m_strName = names[i++];
    ASSERT_TRUE(list.TransferEnabled());

    Run();

    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(list.m_sampleList.empty());
    EXPECT_EQ(host.totalPos, 4);
    EXPECT_EQ(host.totalMax, 4);
    EXPECT_FALSE(host.progressShown);
    EXPECT_TRUE(host.controlsEnabled);
    EXPECT_TRUE(host.pageSwitch);
    EXPECT_EQ(DiskWrites(), 0u);

    CEmulatedSampler* sampler = bus->FirstSampler();
    EXPECT_TRUE(sampler->Problems().empty()) << sampler->Problems().front();
    std::vector<EmulatedSample> got = sampler->ReceivedSamples();
    ASSERT_EQ(got.size(), 4u);
    const uint32_t pad = c.loopedWhole ? 0 : 4;
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const EmulatedSample& r = got[size_t(s)];
        EXPECT_EQ(r.number, uint32_t(s + 1));
        EXPECT_EQ(r.bits, 16);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.period, 1000000000u / c.rate);
        EXPECT_EQ(r.length, c.frames + pad);
        if (c.smpl) {
            EXPECT_EQ(r.pitch, 40 + s); // 50 cents above the unity note: played 50 cents lower
            EXPECT_EQ(r.fraction, -50);
        } else {
            EXPECT_EQ(r.pitch, 0); // no smpl chunk: no root key in the file
            EXPECT_EQ(r.fraction, 0);
        }
        if (c.smpl && (c.loopStart || c.loopEnd)) {
            EXPECT_EQ(r.loopControl, 0);
            EXPECT_EQ(r.loopStart, c.loopStart);
            EXPECT_EQ(r.loopEnd, c.loopEnd);
        } else {
            EXPECT_EQ(r.loopControl, 1);
            EXPECT_EQ(r.loopStart, 0u);
            EXPECT_EQ(r.loopEnd, c.frames);
        }
        EXPECT_EQ(r.name, std::string(names[s]).substr(0, 16));
        std::vector<int16_t> expected = audio[size_t(s)];
        expected.resize(size_t(c.frames) * c.channels); // the lone word stays behind
        expected.insert(expected.end(), size_t(pad) * c.channels, int16_t(0));
        EXPECT_EQ(r.words, expected);
        EXPECT_EQ(r.packetLength, c.packetLength);
    }
    // The packet bar was set to the packets each sample really needed.
    ASSERT_EQ(host.packetRanges.size(), 4u);
    EXPECT_EQ(uint32_t(host.packetRanges[0]), got[0].packets);
    EXPECT_EQ(host.packetsShown.front(), std::make_pair(0, int(got[0].packets)));
}

INSTANTIATE_TEST_SUITE_P(Files, ArrivalTest, ::testing::ValuesIn(kArrivalCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TransferFixture, LongSampleShowsItsPacketCountAndTheListShrinksAsSamplesArrive) {
    MakeBus("0:5=A5000");
    WavFile longFile;
    longFile.words = kestrova::test::Sine(100, 44100, 100000 - 4); // 100000 words with the zero tail
    AddWav("long.wav", longFile);
    AddMono(2, 50);
    std::vector<size_t> sizes;
    // The list as each new sample starts: every finished one has left it.
    host.onProgress = [&](const TransferProgress& p) {
        if (p.newSample) sizes.push_back(list.m_sampleList.size());
    };
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    // 200000 bytes, 4080 data bytes a packet.
    EXPECT_EQ(host.packetsShown.front(), std::make_pair(0, 50));
    EXPECT_EQ(host.packetRanges.front(), 50);
    EXPECT_EQ(bus->FirstSampler()->ReceivedSamples().front().packets, 50u);
    EXPECT_EQ(sizes.front(), 3u);
    EXPECT_EQ(sizes.back(), 1u);
    EXPECT_EQ(listView.counts.valid, list.Counts().valid);
    EXPECT_EQ(listView.counts.invalid, list.Counts().invalid);
    EXPECT_FALSE(listView.transferEnabled);
}

} // namespace
