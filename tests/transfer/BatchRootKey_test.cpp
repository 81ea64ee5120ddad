// The Sample Header carries the root key in one byte: a key beyond 127 must not reach the sampler
// as another key (316 -> 60) or as a header it rejects for no reason the user can see.
#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "transfer/TransferTexts.h"

namespace {

TEST_F(TransferFixture, RootKeysBeyond127AreRefusedBeforeAnythingIsSent) {
    for (uint32_t key : {128u, 200u, 316u, 65512u}) {
        MakeBus("0:0=disk,0:5=A3000");
        list.m_sampleList.clear();
        list.RebuildRows();
        AddMono(1);
        WavFile odd;
        odd.words = kestrova::test::Sine(440, 44100, 500);
        odd.smpl = true;
        odd.unityNote = key;
        AddWav("odd.wav", odd);
        ASSERT_TRUE(list.TransferEnabled());
        host.messages.clear();

        Run();

        EXPECT_EQ(host.last.outcome, BatchOutcome::Refused) << key;
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], TransferTexts::RootKeyOutOfRange("odd", int(key)));
        EXPECT_TRUE(bus->FirstSampler()->MessagesReceived().empty()) << key;
        EXPECT_EQ(DiskWrites(), 0u);
        EXPECT_EQ(ListNames(), (std::vector<std::string>{"s1", "odd"}));
        EXPECT_TRUE(host.controlsEnabled);
        EXPECT_TRUE(search->IsSamplerIdentified(*ports->GetScsiPort()));
    }
}

TEST_F(TransferFixture, RootKey127ArrivesAsIs) {
    MakeBus("0:5=A3000");
    WavFile top;
    top.words = kestrova::test::Sine(440, 44100, 500);
    top.smpl = true;
    top.unityNote = 127;
    AddWav("top.wav", top);
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    auto got = bus->FirstSampler()->ReceivedSamples();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pitch, 127);
}

} // namespace
