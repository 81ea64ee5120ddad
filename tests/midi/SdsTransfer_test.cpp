#include <gtest/gtest.h>

#include "MidiFixture.h"
#include "midilink/SdsTransfer.h"

namespace {

SdsSample Ramp(uint16_t number, uint32_t words, bool looped) {
    SdsSample s;
    s.number = number;
    s.rate = 44100;
    // Every edge of the 16-bit range and an odd count (the last packet is partly filled).
    for (uint32_t i = 0; i < words; ++i)
        s.words.push_back(int16_t(int32_t(i * 2654435761u >> 16) - 32768));
    s.words[0] = -32768;
    s.words[1] = 32767;
    s.words[2] = 0;
    s.words[3] = -1;
    s.looped = looped;
    s.loopStart = looped ? 100 : 0;
    s.loopEnd = looped ? words - 2 : 0;
    return s;
}

TEST(SdsTransfer, ARoundTripIsBitExactWithItsLoopUnderEachReading) {
    struct Case {
        const char* description;
        bool handshake;
        uint32_t resent;
        const char* name;
    };
    const Case cases[] = {
        {"0:5=A4000", true, 0, "MIDI 00004"},
        {"0:5=A5000+sds-openloop", false, 0, "MIDI 00004"},
        {"0:5=A4000+sds-nak=3", true, 1, "MIDI 00004"},
        {"0:5=A3000+sdsname=plain", true, 0, "MIDI 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        MidiFixture f(c.description);
        ASSERT_TRUE(f.link);
        const SdsSample sent = Ramp(4, 1001, true);
        CancelToken cancel;
        uint64_t lastDone = 0;
        const SdsResult r = SendSds(*f.link, sent, cancel, [&](uint64_t done, uint64_t) { lastDone = done; });
        ASSERT_EQ(r.outcome, SdsOutcome::Completed) << r.message;
        EXPECT_EQ(r.handshake, c.handshake);
        EXPECT_EQ(r.resent, c.resent);
        EXPECT_EQ(r.packets, 26u); // 1001 words, 40 a packet
        EXPECT_EQ(lastDone, 1001u);

        // The sampler holds it under the panel's number (line number + 1), named after the number.
        const auto stored = f.sampler->StoredSamples();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].number, 5u);
        EXPECT_EQ(stored[0].name, c.name);
        EXPECT_EQ(stored[0].words, sent.words);
        EXPECT_EQ(stored[0].loopControl, 0);
        EXPECT_EQ(stored[0].loopStart, 100u);
        EXPECT_EQ(stored[0].loopEnd, 999u);
        EXPECT_EQ(stored[0].period, 22675u);

        SdsSample back;
        const SdsResult got = ReceiveSds(*f.link, 4, back, cancel, {});
        ASSERT_EQ(got.outcome, SdsOutcome::Completed) << got.message;
        EXPECT_EQ(back.words, sent.words);
        EXPECT_TRUE(back.looped);
        EXPECT_EQ(back.loopStart, 100u);
        EXPECT_EQ(back.loopEnd, 999u);
        EXPECT_EQ(back.rate, 44100u);
    }
}

TEST(SdsTransfer, CancelSendsSdsCancelAndTheSamplerKeepsNothing) {
    MidiFixture f("0:5=A4000");
    ASSERT_TRUE(f.link);
    CancelToken cancel;
    const SdsResult r = SendSds(*f.link, Ramp(0, 4000, false), cancel, [&](uint64_t done, uint64_t) {
        if (done >= 120) cancel.Cancel();
    });
    EXPECT_EQ(r.outcome, SdsOutcome::Cancelled);
    EXPECT_TRUE(f.sampler->StoredSamples().empty());
    // A dump of the sampler's own that is cancelled half-way stops there too.
    f.sampler->SetStoredSamples({MidiFixture::Sample(1, "Long", 60, 4000)});
    CancelToken stop;
    SdsSample back;
    const SdsResult got = ReceiveSds(*f.link, 0, back, stop, [&](uint64_t done, uint64_t) {
        if (done >= 80) stop.Cancel();
    });
    EXPECT_EQ(got.outcome, SdsOutcome::Cancelled);
}

TEST(SdsTransfer, WhatTheSamplerDoesNotTakeIsNotClaimed) {
    // Bulk protect: no handshake, so the dump goes in open loop and the sampler keeps nothing; the
    // result says it went unanswered.
    MidiFixture f("0:5=A4000+bulkprotect");
    ASSERT_TRUE(f.link);
    CancelToken cancel;
    const SdsResult r = SendSds(*f.link, Ramp(0, 100, false), cancel, {});
    EXPECT_FALSE(r.handshake);
    EXPECT_NE(r.message.find("open loop"), std::string::npos);
    EXPECT_TRUE(f.sampler->StoredSamples().empty());
    // A number the sampler holds nothing under: no reply at all.
    SdsSample back;
    const SdsResult got = ReceiveSds(*f.link, 7, back, cancel, {});
    EXPECT_EQ(got.outcome, SdsOutcome::Failed);
    EXPECT_NE(got.message.find("no dump came"), std::string::npos);
    // Another device number: the sampler does not listen.
    MidiFixture other("0:5=A4000+midi-device=2");
    ASSERT_TRUE(other.link);
    const SdsResult missed = SendSds(*other.link, Ramp(0, 100, false), cancel, {});
    EXPECT_FALSE(missed.handshake);
    EXPECT_TRUE(other.sampler->StoredSamples().empty());
}

} // namespace
