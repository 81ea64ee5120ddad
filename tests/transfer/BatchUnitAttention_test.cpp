// A sampler that was switched on or reset after the search answers its next command with UNIT ATTENTION;
// the command goes once more and the batch carries on as if nothing happened.
#include <gtest/gtest.h>

#include "TransferFixture.h"

namespace {

class UnitAttentionTest : public TransferFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnitAttentionTest, TheCommandGoesAgainAndTheSamplerHoldsEverySample) {
    MakeBus(std::string("0:5=A3000+") + GetParam());
    std::vector<std::vector<int16_t>> audio;
    for (int i = 1; i <= 2; ++i) {
        WavFile f;
        f.words = kestrova::test::Sine(220.0 * i, 44100, 3000); // several packets each
        audio.push_back(f.words);
        AddWav("s" + std::to_string(i) + ".wav", f);
    }
    Run();

    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(list.m_sampleList.empty());
    CEmulatedSampler* sampler = bus->FirstSampler();
    EXPECT_TRUE(sampler->Problems().empty()) << sampler->Problems().front();
    std::vector<EmulatedSample> held = sampler->StoredSamples();
    ASSERT_EQ(held.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(held[s].number, s + 1);
        std::vector<int16_t> words(held[s].words.begin(), held[s].words.begin() + 3000);
        EXPECT_EQ(words, audio[s]);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, UnitAttentionTest,
                         ::testing::Values("unitattention", "unitattention@sampleheader",
                                           "unitattention@begin", "unitattention@1",
                                           "unitattention@identify"));

// The search itself meets the unit attention at Master Identify and still finds the sampler.
TEST_F(TransferFixture, ASearchRightAfterPowerOnFindsTheSampler) {
    MakeBus("0:0=disk,0:5=A4000+unitattention@identify", false);
    SearchOutcome found = search->OnSearch(false);
    EXPECT_EQ(found.model, 2);
    EXPECT_TRUE(search->IsSamplerIdentified(*ports->GetScsiPort()));
}

} // namespace
