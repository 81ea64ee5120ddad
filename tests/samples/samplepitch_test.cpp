// Root key and fine tune between the sampler's meaning and the smpl chunk's, and loops moved onto a
// resampled sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "samples/NoteNames.h"
#include "samples/SampleLoop.h"
#include "samples/SamplePitch.h"

namespace {

// Fractions as different writers round them: truncated, nearest, and one unit above.
uint32_t Truncated(double cents) {
    return uint32_t(cents / 100.0 * 4294967296.0);
}
uint32_t Nearest(double cents) {
    return uint32_t(std::llround(cents / 100.0 * 4294967296.0));
}

TEST(SamplePitch, TheFractionReadsAsTheCentsItStandsFor) {
    EXPECT_EQ(SmplFractionCents(0), 0.0);
    EXPECT_EQ(SmplFractionCents(0x80000000u), 50.0);
    EXPECT_EQ(SmplFractionCents(0x40000000u), 25.0);
    EXPECT_LT(SmplFractionCents(0xFFFFFFFFu), 100.0);
    // Every whole cent survives a writer that truncates and one that rounds, and comes back the same.
    for (int c = 0; c < 100; ++c) {
        SCOPED_TRACE(c);
        for (uint32_t f : {Truncated(c), Nearest(c), Nearest(c) + 1}) {
            EXPECT_NEAR(SmplFractionCents(f), c, 1e-7);
            EXPECT_EQ(HeaderFineCents(SmplFractionCents(f)), c);
            EXPECT_EQ(HeaderFineCents(-SmplFractionCents(f)), -c);
        }
        EXPECT_EQ(SmplFractionFromCents(SmplFractionCents(Truncated(c))), Truncated(c));
    }
}

TEST(SamplePitch, TheHeaderTakesTheNearestWholeCentHalvesAwayFromZero) {
    const struct {
        double cents;
        int16_t sent;
    } rows[] = {{6.99999998, 7}, {-6.99999998, -7}, {-30.51, -31}, {30.49, 30}, {0.5, 1},
                {-0.5, -1},      {-0.49, 0},        {0.0, 0},      {99.5, 100}, {1e9, 32767},
                {-1e9, -32768},  {NAN, 0},          {INFINITY, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(HeaderFineCents(r.cents), r.sent) << r.cents;
}

// A sample F cents above unity U: root U and fine -F up to 50 cents, else root U+1 and fine 100-F.
TEST(SamplePitch, SmplIsReadAsTheFineTuneTheSamplerApplies) {
    const struct {
        uint32_t unity, fraction;
        uint16_t root;
        double fine;
        int32_t steps;
    } rows[] = {
        {60, 0x80000000u, 60, -50.0, -43}, // exactly half: the unity note stays the root
        {69, Nearest(30), 69, -30.0, -26}, // an A3 30 cents sharp is lowered by 30
        {60, Nearest(70), 61, 30.0, 26},   // 70 above C3 is 30 below C#3
        {60, Truncated(7), 60, -7.0, -6},  // shown -7.00, sent -7
        {60, 0, 60, 0.0, 0},
        {127, Nearest(80), 127, -80.0, -68}, // no key above 127
        {59, Nearest(51), 60, 49.0, 42},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.unity * 1000 + r.fraction % 997);
        const SamplePitch p = PitchFromSmpl(r.unity, r.fraction);
        EXPECT_EQ(p.rootKey, r.root);
        EXPECT_NEAR(p.fineCents, r.fine, 1e-7);
        EXPECT_EQ(FineSteps(p.fineCents), r.steps);
    }
    EXPECT_FALSE(std::signbit(PitchFromSmpl(60, 0).fineCents)); // shown as "±0.00", not "-0.00"
}

// What the sampler holds goes into a file and comes back unchanged; the written root key settles the
// one pitch that two keys describe ("60 +50" and "59 -50").
TEST(SamplePitch, WritingAndReadingBackKeepsRootAndFine) {
    for (int root : {0, 1, 59, 60, 126, 127}) {
        for (int fine = -99; fine <= 99; ++fine) {
            if (root * 100 - fine < 0 || root * 100 - fine > 12799) continue;
            SCOPED_TRACE(root * 1000 + fine);
            const SmplPitchFields f = SmplFromPitch(root, fine);
            const SamplePitch back = PitchFromSmpl(f.unityNote, f.pitchFraction, root);
            EXPECT_EQ(back.rootKey, root);
            EXPECT_EQ(HeaderFineCents(back.fineCents), fine);
            EXPECT_NEAR(back.fineCents, fine, 1e-7);
            if (fine >= -50 && fine < 50) {
                // Files from elsewhere have no written root: within half a semitone the smpl chunk alone
                // gives the same.
                const SamplePitch plain = PitchFromSmpl(f.unityNote, f.pitchFraction);
                EXPECT_EQ(plain.rootKey, root);
                EXPECT_EQ(HeaderFineCents(plain.fineCents), fine);
            }
        }
    }
    // +50 at key 60 is 50 cents above 59.
    const SmplPitchFields up = SmplFromPitch(60, 50.0);
    EXPECT_EQ(up.unityNote, 59u);
    EXPECT_EQ(up.pitchFraction, 0x80000000u);
    // A written root that does not fit the pitch (the smpl chunk was edited elsewhere) is ignored.
    EXPECT_EQ(PitchFromSmpl(40, 0, 60).rootKey, 40);
    // Pitches off the keyboard are held to it.
    EXPECT_EQ(SmplFromPitch(0, 30.0).unityNote, 0u);
    EXPECT_EQ(SmplFromPitch(0, 30.0).pitchFraction, 0u);
    EXPECT_EQ(SmplFromPitch(127, -150.0).unityNote, 127u);
    EXPECT_EQ(SmplFromPitch(127, -150.0).pitchFraction, 0xFFFFFFFFu);
}

// A half cent written by any writer: the fraction rounded down, to the nearest or up. The Fine cell, the
// Sample Header and the Kn cell agree, halves away from zero.
TEST(SamplePitch, HalfCentsAreWhatTheCellShowsWhicheverWayTheWriterRounded) {
    const struct {
        double above; // cents the sample lies above unity note 60
        int root;
        const char* cell;
        int16_t header;
    } rows[] = {
        {0.5, 60, "-0.50", -1}, {49.5, 60, "-49.50", -50},  {50.5, 61, "+49.50", 50},
        {99.5, 61, "+0.50", 1}, {12.25, 60, "-12.25", -12},
    };
    for (const auto& r : rows) {
        const double exact = r.above * 4294967296.0 / 100.0;
        for (const uint32_t fraction : {uint32_t(std::floor(exact)), uint32_t(std::ceil(exact))}) {
            SCOPED_TRACE(std::to_string(r.above) + " as " + std::to_string(fraction));
            for (const int written : {-1, r.root}) {
                const SamplePitch pitch = PitchFromSmpl(60, fraction, written);
                EXPECT_EQ(pitch.rootKey, r.root);
                EXPECT_EQ(SignedCentsText(pitch.fineCents), r.cell);
                EXPECT_EQ(HeaderFineCents(pitch.fineCents), r.header);
                const double fine = (r.root - 60) * 100.0 - r.above;
                EXPECT_EQ(FineSteps(pitch.fineCents), RoundHalfAway(fine * 128.0 / 150.0));
            }
        }
    }
    // Any fine tune (auto-tune's too): the header gets the whole cent of what the cell shows.
    for (const auto& [cents, cell, header] : std::vector<std::tuple<double, const char*, int>>{
             {0.4999, "+0.50", 1}, {-49.496, "-49.50", -50}, {0.494, "+0.49", 0}, {-0.505, "-0.51", -1}}) {
        EXPECT_EQ(SignedCentsText(cents), cell) << cents;
        EXPECT_EQ(HeaderFineCents(cents), header) << cents;
    }
    // Further than a step from a hundredth, the fraction is taken as it is.
    EXPECT_NEAR(PitchFromSmpl(60, 21474900).fineCents, -21474900 * 100.0 / 4294967296.0, 1e-12);
}

TEST(SampleLoop, ScaledAsStartAndLength) {
    const struct {
        const char* name;
        uint32_t start, end;
        uint64_t from, to;
        uint32_t outStart, outEnd;
    } rows[] = {
        // The end is the loop's last frame: 1000..1099 is 100 frames, 50 at half the rate.
        {"singleCycleHalved", 1000, 1099, 96000, 48000, 500, 549},
        {"fourFramesHalved", 1000, 1003, 96000, 48000, 500, 501},
        {"twoFramesHalved", 1001, 1002, 96000, 48000, 501, 501},
        {"oneFrameStaysOne", 1001, 1001, 96000, 48000, 501, 501},
        {"inner", 9600, 76799, 96000, 48000, 4800, 38399},
        {"wholeForm", 0, 96001, 96001, 48001, 0, 48000},
        {"wholeLast", 0, 96000, 96001, 48001, 0, 48000},
        {"endsAtTheLastFrame", 100, 96000, 96001, 48001, 50, 48000},
        {"endsOnePastTheLastFrame", 100, 96001, 96001, 48001, 50, 48000},
        {"wholeUp", 0, 22049, 22050, 44100, 0, 44099},
        {"lastFrameUp", 7, 22049, 22050, 44100, 14, 44099},
        {"nearTheEndStaysInside", 290, 298, 300, 150, 145, 149},
        {"pastTheEndStaysPast", 10, 5000, 300, 150, 5, 2500},
        {"sameRate", 3, 9, 100, 100, 3, 9},
        {"startAfterEnd", 500, 400, 1000, 500, 250, 200},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const LoopPoints out = ScaleLoop(LoopPoints{r.start, r.end}, r.from, r.to);
        EXPECT_EQ(out.start, r.outStart);
        EXPECT_EQ(out.end, r.outEnd);
    }
}

// Every loop length through every pair of rates a file can have and the conversion can send: the loop
// keeps round(length x ratio) frames, at least one, and stays inside the sample.
TEST(SampleLoop, LengthFollowsTheRateForEveryRate) {
    const uint64_t sourceRates[] = {2000,  8000,  11025, 16000, 22050,  32000,  44100,
                                    48000, 48001, 88200, 96000, 176400, 192000, 384000};
    const uint64_t targetRates[] = {2000, 4000, 8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    const uint32_t lengths[] = {1, 2, 4, 100, 10000};
    for (const uint64_t from : sourceRates)
        for (const uint64_t to : targetRates) {
            if (from == to) continue;
            const uint64_t frames = 8 * from, outFrames = 8 * to; // eight seconds
            for (const uint32_t length : lengths)
                for (const uint32_t start : {0u, 1000u, 1001u, uint32_t(frames) - length}) {
                    const LoopPoints out =
                        ScaleLoop(LoopPoints{start, start + length - 1}, frames, outFrames);
                    const uint64_t want =
                        std::max<int64_t>(1, std::llround(double(length) * double(to) / double(from)));
                    ASSERT_LE(out.start, out.end) << from << "->" << to << " " << start << "+" << length;
                    EXPECT_EQ(uint64_t(out.end) - out.start + 1, want)
                        << from << "->" << to << " " << start << "+" << length;
                    EXPECT_LT(out.end, outFrames) << from << "->" << to << " " << start << "+" << length;
                }
        }
}

TEST(SampleLoop, MarkersAndClamping) {
    EXPECT_EQ(LoopFromMarkers(100, 200).start, 100u);
    EXPECT_EQ(LoopFromMarkers(100, 200).end, 199u);
    // The end is the last frame: a loop past it ends on frame 299, never on a zero frame after it.
    LoopPoints past{10, 5000};
    EXPECT_TRUE(ClampLoopEnd(past, 300));
    EXPECT_EQ(past.end, 299u);
    LoopPoints onePast{10, 300};
    EXPECT_TRUE(ClampLoopEnd(onePast, 300));
    EXPECT_EQ(onePast.end, 299u);
    LoopPoints fits{10, 299};
    EXPECT_FALSE(ClampLoopEnd(fits, 300));
    LoopPoints beyond{400, 5000}; // starts past the end: nothing to keep of it
    EXPECT_FALSE(ClampLoopEnd(beyond, 300));
    EXPECT_EQ(beyond.end, 5000u);
}

} // namespace
