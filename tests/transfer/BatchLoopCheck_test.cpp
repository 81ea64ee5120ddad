// A loop that cannot lie inside its sample: sent as read, and a refusal names the loop first. A loop that
// only runs past the end ends at the last frame; a loop of any type arrives forward.
#include <gtest/gtest.h>

#include "TransferFixture.h"

namespace {

TEST_F(TransferFixture, ARefusedLoopThatDoesNotFitIsNamedBeforeTheSamplersCode) {
    MakeBus("0:5=A3000");
    WavFile f;
    f.words = kestrova::test::Sine(440, 44100, 300);
    f.smpl = true;
    f.loopStart = 400;
    f.loopEnd = 5000; // past the last frame and past the length the sampler is told
    AddWav("far.wav", f);
    Run();

    EXPECT_EQ(host.last.outcome, BatchOutcome::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(
        host.messages[0].rfind("The sampler refused \"far\": its loop 400 to 5000 does not fit the sample "
                               "of 300 frames.\nSend Sample Header Error: 0x20000\nThe sampler's reason: ",
                               0),
        0u)
        << host.messages[0];
    // The sampler refused what the loop describes: no word of its bulk protection.
    EXPECT_EQ(host.messages[0].find("Bulk protect"), std::string::npos) << host.messages[0];
    EXPECT_EQ(host.last.error, SamplerError::LoopPoints);
    EXPECT_EQ(host.last.advice, SamplerAdvice::MendLoop);
    EXPECT_EQ(list.m_sampleList.size(), 1u);
    EXPECT_TRUE(bus->FirstSampler()->ReceivedSamples().empty());
}

// A header refused as not supported while the file loops backward is told as the loop type, not as the
// sampler's bulk protection; the same refusal of a forward loop is about the sample's format.
TEST_F(TransferFixture, ARefusedLoopTypeIsAdvisedAsTheLoopType) {
    MakeBus("0:5=A3000+reject=0002/0000@sampleheader");
    WavFile f;
    f.words = kestrova::test::Sine(440, 44100, 300);
    f.smpl = true;
    f.loopType = 2; // backward
    f.loopStart = 10;
    f.loopEnd = 200;
    AddWav("back.wav", f);
    Run();

    EXPECT_EQ(host.last.outcome, BatchOutcome::Failed);
    EXPECT_EQ(host.last.error, SamplerError::LoopType) << host.last.message;
    EXPECT_EQ(host.last.advice, SamplerAdvice::LoopType);
    EXPECT_EQ(host.last.rejection, 0x0002);
    EXPECT_EQ(host.last.rejectionSub, 0x0000);
    EXPECT_EQ(host.last.message.find("Bulk protect"), std::string::npos) << host.last.message;
    EXPECT_TRUE(bus->FirstSampler()->ReceivedSamples().empty());

    list.OnEraseAll();
    f.loopType = 0;
    AddWav("forward.wav", f);
    Run();
    EXPECT_EQ(host.last.error, SamplerError::UnsupportedFormat) << host.last.message;
    EXPECT_EQ(host.last.advice, SamplerAdvice::OtherFormat);
}

TEST_F(TransferFixture, ALoopIntoTheZeroTailEndsAtTheLastFrame) {
    MakeBus("0:5=A3000");
    WavFile f;
    f.words = kestrova::test::Sine(440, 44100, 300);
    f.smpl = true;
    f.loopStart = 100;
    f.loopEnd = 302; // inside the zero tail
    AddWav("tail.wav", f);
    Run();

    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed);
    std::vector<EmulatedSample> got = bus->FirstSampler()->ReceivedSamples();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].loopStart, 100u);
    EXPECT_EQ(got[0].loopEnd, 299u); // the last frame of the audio, not a zero frame
}

// The sampler plays forward loops only: ping-pong, backward and a maker's own type arrive as forward loops
// over the same frames, never as a loop control it refuses.
TEST_F(TransferFixture, ALoopOfAnyTypeArrivesAsAForwardLoop) {
    MakeBus("0:5=A3000");
    for (const uint32_t type : {1u, 2u, 40u}) {
        WavFile f;
        f.words = kestrova::test::Sine(440, 44100, 300);
        f.smpl = true;
        f.loopType = type;
        f.loopStart = 100;
        f.loopEnd = 199;
        AddWav("type" + std::to_string(type) + ".wav", f);
    }
    Run();

    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    const std::vector<EmulatedSample> got = bus->FirstSampler()->ReceivedSamples();
    ASSERT_EQ(got.size(), 3u);
    for (const EmulatedSample& s : got) {
        EXPECT_EQ(s.loopControl, 0);
        EXPECT_EQ(s.loopStart, 100u);
        EXPECT_EQ(s.loopEnd, 199u);
    }
}

} // namespace
