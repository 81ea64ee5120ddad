// The whole way: a 24-bit 96 kHz WAV and a FLAC file go into the list and reach the emulated sampler as
// 16-bit samples of the right rate, length and loop.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>

#include "SoundFixture.h"
#include "TransferFixture.h"
#include "convert/CSampleConverter.h"

using kestrova::test::SoundFileLayout;
using kestrova::test::Tones;

namespace {

class ConvertedTransfer : public TransferFixture {
  protected:
    CConvertCache cache{dir.File("cache")};
    CSampleConverter converter{ConvertSettings{}, cache};
    void SetUp() override { list.SetConverter(&converter); }
};

TEST_F(ConvertedTransfer, TheSamplerHoldsSixteenBitSamplesAtTheNewRateWithTheLoop) {
    MakeBus("0:5=A3000");
    // 24-bit 96 kHz stereo WAV with a smpl loop from 0.1 s to 0.9 s.
    kestrova::test::WavLayout layout;
    layout.channels = 2;
    layout.sampleRate = 96000;
    layout.bitsPerSample = 24;
    const std::vector<double> tone = Tones({{440.0, 0.5}}, 96000, 96000, 2);
    for (double v : tone) {
        const int s = int(std::lround(v * 8388607.0));
        layout.data.push_back(uint8_t(s));
        layout.data.push_back(uint8_t(s >> 8));
        layout.data.push_back(uint8_t(s >> 16));
    }
    layout.withSmpl = true;
    layout.unityNote = 57;
    layout.loopCount = 1;
    layout.loopStart = 9600;
    layout.loopEnd = 86400;
    const std::string wav = dir.File("pad.wav");
    kestrova::test::WriteFile(wav, kestrova::test::BuildWav(layout));

    SoundFileLayout flac;
    flac.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    flac.rate = 44100;
    flac.frames = Tones({{220.0, 0.5}}, 44100, 22050);
    std::string error;
    const std::string flacPath = dir.File("bass.flac");
    ASSERT_TRUE(kestrova::test::WriteSound(flacPath, flac, error)) << error;

    list.AddFiles({wav, flacPath});
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    EXPECT_TRUE(list.m_sampleList.empty());

    const auto stored = bus->FirstSampler()->StoredSamples();
    ASSERT_EQ(stored.size(), 2u);
    const EmulatedSample& pad = stored[0];
    EXPECT_EQ(pad.name, "pad");
    EXPECT_EQ(pad.bits, 16);
    EXPECT_EQ(pad.channels, 2);
    EXPECT_EQ(pad.period, 1000000000u / 48000u);
    EXPECT_EQ(pad.length, 48000u + 4u); // the zero tail of a sample not looped to its end
    EXPECT_EQ(pad.loopStart, 4800u);
    EXPECT_EQ(pad.loopEnd, 43200u);
    EXPECT_EQ(pad.pitch, 57);
    ASSERT_GE(pad.words.size(), 2u * 48000u);
    // The audio itself: the converted tone, at its level.
    double peak = 0;
    for (size_t i = 20000; i < 30000; ++i)
        peak = std::max(peak, std::fabs(double(pad.words[i])));
    EXPECT_NEAR(peak / 32768.0, 0.5, 0.005);

    const EmulatedSample& bass = stored[1];
    EXPECT_EQ(bass.name, "bass");
    EXPECT_EQ(bass.bits, 16);
    EXPECT_EQ(bass.channels, 1);
    EXPECT_EQ(bass.period, 1000000000u / 44100u);
    EXPECT_EQ(bass.length, 22050u + 4u);
    // 16-bit FLAC arrives bit for bit.
    for (size_t i = 0; i < 22050; i += 997)
        EXPECT_EQ(bass.words[i], int16_t(std::lround(flac.frames[i] * 32768.0))) << i;
}

} // namespace
