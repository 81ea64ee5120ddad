// Instruments whose samples the sampler cannot take as they are: converted on the way in, the loop points
// following the new rate, and the source kept through a save.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "InstrumentFixture.h"
#include "SoundFixture.h"
#include "convert/CSampleConverter.h"
#include "instrument/SfzWriter.h"

namespace {

class InstrumentConversionTest : public ::testing::Test, public InstrumentFixture {
  protected:
    CConvertCache cache{dir.File("converted")};
    CSampleConverter converter{ConvertSettings{}, cache};

    std::string Flac96k(const std::string& name) {
        kestrova::test::SoundFileLayout sound;
        sound.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
        sound.rate = 96000;
        sound.frames = kestrova::test::Tones({{440.0, 0.5}}, 96000, 19200);
        std::string error;
        EXPECT_TRUE(kestrova::test::WriteSound(dir.File(name), sound, error)) << error;
        return dir.File(name);
    }
};

TEST_F(InstrumentConversionTest, LoopPointsFollowTheRateAndTheSourceSurvivesASave) {
    const std::string flac = Flac96k("tone.flac");
    const std::string sfz = Text("tone.sfz", "<region> sample=tone.flac key=69 loop_mode=loop_continuous "
                                             "loop_start=960 loop_end=9599\n");
    CSampleList list;
    list.SetConverter(&converter);
    ASSERT_TRUE(Open(list, sfz).m_problems.empty());
    ASSERT_EQ(list.m_sampleList.size(), 1u);
    const SampleEntry opened = At(list, 0);
    ASSERT_TRUE(opened.IsConverted());
    EXPECT_EQ(opened.m_nSampleRate, 48000u);
    EXPECT_EQ(opened.m_nLoopStart, 480u); // 96 kHz frames counted at 48 kHz
    EXPECT_EQ(opened.m_nLoopEnd, 4799u);
    EXPECT_EQ(opened.m_strPath, flac);

    std::string error;
    ASSERT_TRUE(SaveSfz(list.m_sampleList, dir.File("saved.sfz"), error)) << error;
    for (bool evicted : {false, true}) {
        // A later session whose cache lost the converted file converts the source again, to the same file.
        CConvertCache laterCache{dir.File("converted")};
        CSampleConverter laterConverter{ConvertSettings{}, laterCache};
        if (evicted) std::filesystem::remove(opened.m_strSendPath);
        CSampleList again;
        again.SetConverter(evicted ? &laterConverter : &converter);
        InstrumentIntake intake = Open(again, dir.File("saved.sfz"));
        EXPECT_TRUE(intake.m_problems.empty()) << evicted;
        ASSERT_EQ(again.m_sampleList.size(), 1u);
        const SampleEntry& e = At(again, 0);
        EXPECT_EQ(e.m_strPath, flac) << evicted;
        EXPECT_EQ(e.m_strSendPath, opened.m_strSendPath) << evicted;
        EXPECT_EQ(e.m_nLoopStart, 480u) << evicted;
        EXPECT_EQ(e.m_nLoopEnd, 4799u) << evicted;
        EXPECT_EQ(e.m_nRootKey, 69);
    }
}

} // namespace
