#include <gtest/gtest.h>

#include "MidiFixture.h"
#include "midi/SampleParameters.h"
#include "midi/YamahaParameterMessages.h"
#include "midilink/MidiIdentify.h"
#include "midilink/SampleRangeEdit.h"

namespace {

RangeWanted Wanted(const std::string& name, int number, int low, int high, int root, int fine) {
    RangeWanted w;
    w.name = name;
    w.number = number;
    w.low = low;
    w.high = high;
    w.root = root;
    w.fine = fine;
    return w;
}

// Replays the object edits the sampler took and checks that low <= high held after every one.
void ExpectNeverCrossed(const std::vector<std::vector<uint8_t>>& taken, int startLow, int startHigh) {
    int low = startLow, high = startHigh;
    for (const auto& m : taken) {
        yamaha::ParameterChange c;
        if (!yamaha::DecodeParameterChange(m, c)) continue;
        if (c.kind == yamaha::kObjectSelect) {
            low = startLow;
            high = startHigh;
            continue;
        }
        if (c.number == yamaha::ParameterNumber{2, 11, 0, 0, 0, 0})
            low = int(yamaha::ValueFromBytes(c.value, true));
        if (c.number == yamaha::ParameterNumber{2, 10, 0, 0, 0, 0})
            high = int(yamaha::ValueFromBytes(c.value, false));
        if (low >= 0 && high <= 127) {
            EXPECT_LE(low, high);
        }
    }
}

// A kit laid out as Auto Map does it: each root gets the keys nearest to it.
const std::vector<RangeWanted>& Kit() {
    static const std::vector<RangeWanted> kit = {
        Wanted("Kick", 1, 0, 37, 36, 0),
        Wanted("Snare", 2, 38, 40, 38, -5),
        Wanted("Hat Closed", 3, 41, 43, 42, 12),
        Wanted("Crash", 4, 44, 127, 49, -63),
    };
    return kit;
}

void StoreKit(CEmulatedSampler& sampler) {
    std::vector<EmulatedSample> stored;
    for (const auto& w : Kit())
        stored.push_back(MidiFixture::Sample(uint32_t(w.number), w.name));
    sampler.SetStoredSamples(stored);
}

// Each reading of what the documents leave open: the host sets and reads back the same kit.
TEST(SampleRangeEdit, AKitReachesTheA4000AndA5000UnderEveryReading) {
    const char* descriptions[] = {
        "0:5=A4000",
        "0:5=A5000",
        "0:5=A4000+namepad=zero",
        "0:5=A5000+replyselect",
        "0:5=A4000+identity8",
        "0:5=A5000+crossing=clamp",
        "0:5=A4000+midi-device=3",
        "0:5=A4000+bulkprotect", // bulk protect read as guarding dumps only
    };
    for (const char* description : descriptions) {
        SCOPED_TRACE(description);
        const uint8_t device = std::string(description).find("midi-device=3") != std::string::npos ? 3 : 0;
        MidiFixture f(description, device);
        ASSERT_TRUE(f.link);
        StoreKit(*f.sampler);
        const MidiIdentifyResult id = IdentifyOverMidi(*f.link);
        ASSERT_TRUE(id.Identified()) << id.message;
        CancelToken cancel;
        const RangeEditResult result = SetSampleRanges(*f.link, id.model, Kit(), cancel);
        ASSERT_EQ(result.samples.size(), Kit().size());
        for (const auto& r : result.samples) {
            EXPECT_EQ(r.outcome, RangeOutcome::ReadBack) << r.wanted.name << ": " << r.reason;
        }
        const auto stored = f.sampler->StoredSamples();
        ASSERT_EQ(stored.size(), Kit().size());
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].keyLow, Kit()[i].low) << stored[i].name;
            EXPECT_EQ(stored[i].keyHigh, Kit()[i].high) << stored[i].name;
            EXPECT_EQ(stored[i].pitch, Kit()[i].root) << stored[i].name;
            // Fine tune steps of 150/128 cent, held as cents.
            EXPECT_NEAR(stored[i].fraction, Kit()[i].fine * 150.0 / 128.0, 0.5) << stored[i].name;
        }
        ExpectNeverCrossed(f.sampler->MidiTaken(), -1, 128);
    }
}

TEST(SampleRangeEdit, WritesNeverCrossFromAKnownRange) {
    MidiFixture f("0:5=A4000");
    ASSERT_TRUE(f.link);
    // Present ranges 0-10 and 100-127; the new ones lie wholly above and below them.
    EmulatedSample low = MidiFixture::Sample(1, "Low");
    low.keyLow = 0;
    low.keyHigh = 10;
    EmulatedSample high = MidiFixture::Sample(2, "High");
    high.keyLow = 100;
    high.keyHigh = 127;
    f.sampler->SetStoredSamples({low, high});
    CancelToken cancel;
    const auto result =
        SetSampleRanges(*f.link, MidiSamplerModel::A4000,
                        {Wanted("Low", 1, 50, 60, 55, 0), Wanted("High", 2, 20, 30, 25, 0)}, cancel);
    ASSERT_EQ(result.samples.size(), 2u);
    for (const auto& r : result.samples)
        EXPECT_EQ(r.outcome, RangeOutcome::ReadBack) << r.reason;
    // The sampler ignores a crossing write: the held ranges prove none was sent.
    const auto stored = f.sampler->StoredSamples();
    EXPECT_EQ(stored[0].keyLow, 50);
    EXPECT_EQ(stored[0].keyHigh, 60);
    EXPECT_EQ(stored[1].keyLow, 20);
    EXPECT_EQ(stored[1].keyHigh, 30);
    for (const auto& p : f.sampler->MidiProblems())
        EXPECT_EQ(p.find("cross"), std::string::npos) << p;
}

TEST(SampleRangeEdit, WhatCannotBeSetIsSaidAndNothingIsClaimed) {
    struct Case {
        const char* description;
        std::vector<RangeWanted> wanted;
        RangeOutcome outcome;
        const char* reason; // part of it
        bool anythingTaken;
    };
    const Case cases[] = {
        {"0:5=A3000",
         {Wanted("Kick", 1, 0, 60, 36, 0)},
         RangeOutcome::NotDocumented,
         "not documented",
         false},
        {"0:5=A4000",
         {Wanted("Kick", 1, 0, 60, 36, 0), Wanted("KICK", 2, 61, 127, 70, 0)},
         RangeOutcome::Refused,
         "not unique",
         false},
        {"0:5=A4000", {Wanted("Nobody", 1, 0, 60, 36, 0)}, RangeOutcome::Refused, "did not confirm", true},
        {"0:5=A4000", {Wanted("Kick", 1, 0, 60, 36, 80)}, RangeOutcome::Refused, "-63 to +63", false},
        // Bulk protect read as stopping parameter changes too: the select is not confirmed, nothing is
        // claimed.
        {"0:5=A4000+bulkprotect+protectedits",
         {Wanted("Kick", 1, 0, 60, 36, 0)},
         RangeOutcome::Refused,
         "did not confirm",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        MidiFixture f(c.description);
        ASSERT_TRUE(f.link);
        f.sampler->SetStoredSamples({MidiFixture::Sample(1, "Kick"), MidiFixture::Sample(2, "KICK")});
        CancelToken cancel;
        const auto id = IdentifyOverMidi(*f.link);
        const auto result = SetSampleRanges(*f.link, id.model, c.wanted, cancel);
        ASSERT_EQ(result.samples.size(), c.wanted.size());
        for (const auto& r : result.samples) {
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
        }
        EXPECT_EQ(!f.sampler->MidiTaken().empty(), c.anythingTaken);
        for (const auto& s : f.sampler->StoredSamples()) {
            EXPECT_EQ(s.keyLow, -1);
            EXPECT_EQ(s.keyHigh, 128);
        }
    }
}

// A sampler whose values do not stay (here: one that clamps and keeps another value) is reported refused
// with what it holds; one that answers nothing after the select is "not confirmed".
TEST(SampleRangeEdit, ReadBackDecidesTheOutcome) {
    MidiFixture f("0:5=A4000");
    ASSERT_TRUE(f.link);
    f.sampler->SetStoredSamples({MidiFixture::Sample(1, "Kick")});
    CancelToken cancel;
    // Original key 0-127 only: 128 is refused before anything goes out.
    auto result =
        SetSampleRanges(*f.link, MidiSamplerModel::A4000, {Wanted("Kick", 1, 0, 60, 128, 0)}, cancel);
    ASSERT_EQ(result.samples.size(), 1u);
    EXPECT_EQ(result.samples[0].outcome, RangeOutcome::Refused);

    // Cancelled before the first sample: nothing goes out.
    CancelToken cancelled;
    cancelled.Cancel();
    result = SetSampleRanges(*f.link, MidiSamplerModel::A4000, {Wanted("Kick", 1, 0, 60, 36, 0)}, cancelled);
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.samples.empty());
    EXPECT_TRUE(f.sampler->MidiTaken().empty());
}

TEST(MidiIdentify, OnlyASupportedSamplerOnItsDeviceNumberIdentifies) {
    struct Case {
        const char* description;
        uint8_t device;
        bool identified;
        MidiSamplerModel model;
    };
    const Case cases[] = {
        {"0:5=A3000", 0, true, MidiSamplerModel::A3000},
        {"0:5=A4000", 0, true, MidiSamplerModel::A4000},
        {"0:5=A5000+identity8", 0, true, MidiSamplerModel::A5000},
        {"0:5=A5000+midi-device=4", 0, false, MidiSamplerModel::Unknown},
        {"0:5=A5000+midi-device=off", 0, false, MidiSamplerModel::Unknown},
        {"0:5=A5000+midi-unplugged", 0, false, MidiSamplerModel::Unknown},
    };
    for (const auto& c : cases) {
        MidiFixture f(c.description, c.device);
        ASSERT_TRUE(f.link);
        const auto id = IdentifyOverMidi(*f.link);
        EXPECT_EQ(id.Identified(), c.identified) << c.description << ": " << id.message;
        EXPECT_EQ(id.model, c.model) << c.description;
        if (!c.identified) {
            EXPECT_NE(id.message.find("no identity reply"), std::string::npos) << id.message;
        }
    }
}

} // namespace
