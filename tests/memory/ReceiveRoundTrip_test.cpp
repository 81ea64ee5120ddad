// A backup sent back arrives as it was: receiving samples and sending the received files again gives the
// sampler the same name, frames, root key, fine tune, loop and audio, whether or not it loses the last
// frames of a sample that is not looped whole.
#include "MemoryFixture.h"
#include "memory/SampleReceive.h"
#include "samples/CSampleList.h"

namespace {

using kestrova::test::Sine;

class ReceiveRoundTripTest : public MemoryFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    std::vector<std::string> ReceiveAll(const std::vector<uint32_t>& numbers) {
        ReceiveOptions options;
        options.folder = out.Path();
        ReceiveResult r = ReceiveSamples(Port(), *search, numbers, options, {}, cancel);
        EXPECT_TRUE(r.result.Completed()) << r.result.message;
        std::vector<std::string> paths;
        for (const auto& s : r.received)
            paths.push_back(s.path);
        return paths;
    }
};

uint32_t Fraction(double cents) {
    return uint32_t(cents / 100.0 * 4294967296.0); // truncated, as many writers do
}

TEST_P(ReceiveRoundTripTest, ReceiveThenSendGivesTheSamplerTheSameSamples) {
    MakeBus(GetParam());
    struct Row {
        const char* file;
        const char* name;
        uint16_t channels;
        uint32_t frames;
        uint32_t unity;
        double above; // cents the sample lies above its unity note
        uint32_t loopStart, loopEnd;
        bool loop;
    };
    const Row rows[] = {
        {"piano.wav", "Piano_A4 soft", 1, 3001, 69, 30.0, 0, 0, false},
        {"pad.wav", "Pad/strings:16ch", 2, 2000, 60, 7.0, 100, 900, true},
        {"loop.wav", "Whole", 1, 1500, 48, 60.0, 0, 1500, true},
        {"quiet.wav", "Ends in silence", 1, 1200, 72, 50.0, 0, 0, false},
    };
    for (const Row& r : rows) {
        WavFile f;
        f.channels = r.channels;
        f.words = Sine(330, 44100, r.frames, r.channels);
        if (std::string(r.file) == "quiet.wav") std::fill(f.words.end() - 8, f.words.end(), int16_t(0));
        f.smpl = true;
        f.unityNote = r.unity;
        f.pitchFraction = Fraction(r.above);
        f.loopStart = r.loopStart;
        f.loopEnd = r.loopEnd;
        AddWav(r.file, f);
    }
    int i = 0;
    for (auto& e : list.m_sampleList)
        e.m_strName = rows[i++].name;
    SendAll();
    const std::vector<EmulatedSample> first = Sampler().ReceivedSamples();
    ASSERT_EQ(first.size(), 4u);

    const std::vector<std::string> files = ReceiveAll({1, 2, 3, 4});
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(FilesIn(out.Path()),
              (std::vector<std::string>{"001 Piano_A4 soft.wav", "002 Pad_strings_16ch.wav", "003 Whole.wav",
                                        "004 Ends in silence.wav"}));

    // The received files come into the list under the sampler's names, then go back.
    list.AddFiles(files);
    ASSERT_EQ(list.m_sampleList.size(), 4u);
    i = 0;
    for (const auto& e : list.m_sampleList)
        EXPECT_EQ(e.m_strName, rows[i++].name);
    SendAll();
    const std::vector<EmulatedSample> all = Sampler().ReceivedSamples();
    ASSERT_EQ(all.size(), 8u);
    for (size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(rows[s].file);
        const EmulatedSample& a = first[s];
        const EmulatedSample& b = all[4 + s];
        EXPECT_EQ(b.number, a.number);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.channels, a.channels);
        EXPECT_EQ(b.period, a.period);
        EXPECT_EQ(b.length, a.length);
        EXPECT_EQ(b.Frames(), a.Frames());
        EXPECT_EQ(b.pitch, a.pitch);
        EXPECT_EQ(b.fraction, a.fraction);
        EXPECT_EQ(b.loopControl, a.loopControl);
        EXPECT_EQ(b.loopStart, a.loopStart);
        EXPECT_EQ(b.loopEnd, a.loopEnd);
        EXPECT_TRUE(b.words == a.words);
    }
    // What the first send gave the sampler: root and fine as the Fine cell showed them.
    EXPECT_EQ(first[0].pitch, 69);
    EXPECT_EQ(first[0].fraction, -30);
    EXPECT_EQ(first[1].fraction, -7);
    EXPECT_EQ(first[2].pitch, 49);
    EXPECT_EQ(first[2].fraction, 40);
    EXPECT_EQ(first[3].pitch, 72);
    EXPECT_EQ(first[3].fraction, -50);
}

INSTANTIATE_TEST_SUITE_P(Samplers, ReceiveRoundTripTest, ::testing::Values("A3000", "A3000+quirk-lose4"),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "keepsAll" : "losesFour");
                         });

} // namespace
