// The Fine cell has one meaning on every path: what the sampler applies (positive raises). A file whose
// smpl chunk says how sharp it is and auto-tune of the same audio agree on the sign and the size.
#include <gtest/gtest.h>

#include <cmath>

#include "PitchTestFiles.h"
#include "pitch/PitchDetector.h"
#include "samples/CSampleList.h"

using namespace kestrova::test;

namespace {

TEST(FineMeaning, SmplAndAutoTuneGiveTheSamplerTheSameCorrection) {
    TempDir dir;
    const struct {
        double hz;
        uint32_t unity;
        double above; // what the smpl chunk says
        int root;     // what both paths give
        double fine;
    } rows[] = {
        {440.0 * std::pow(2.0, 30.0 / 1200.0), 69, 30.0, 69, -30.0}, // A3 30 cents sharp
        {440.0 * std::pow(2.0, -20.0 / 1200.0), 68, 80.0, 69, 20.0}, // A3 20 cents flat
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hz);
        WavLayout layout;
        layout.sampleRate = 44100;
        layout.data = Pcm16(Sine(r.hz, 44100, 44100));
        layout.withSmpl = true;
        layout.unityNote = r.unity;
        layout.pitchFraction = uint32_t(r.above / 100.0 * 4294967296.0);
        const std::string path = dir.File("tone" + std::to_string(int(r.hz)) + ".wav");
        WriteFile(path, BuildWav(layout));

        CSampleList list;
        list.AddFiles({path});
        ASSERT_EQ(list.m_sampleList.size(), 1u);
        const SampleEntry read = list.m_sampleList.front();
        EXPECT_EQ(read.m_nRootKey, r.root);
        EXPECT_NEAR(read.m_dFineCents, r.fine, 1e-6);

        ASSERT_EQ(DetectPitch(list, 0), PitchResult::kTuned);
        const SampleEntry& tuned = list.m_sampleList.front();
        EXPECT_EQ(tuned.m_nRootKey, r.root);
        // The detector's bins are a cent or so apart; the sign and the size must agree.
        EXPECT_NEAR(tuned.m_dFineCents, read.m_dFineCents, 2.0);
    }
}

} // namespace
