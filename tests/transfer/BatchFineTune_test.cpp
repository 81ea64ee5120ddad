// What the Fine cell shows is what the sampler gets: the smpl chunk read exactly, the Sample Header
// taking the nearest whole cent.
#include <gtest/gtest.h>

#include <cmath>

#include "TransferFixture.h"
#include "samples/CSampleList.h"

namespace {

// The smpl fraction counts upwards from the unity note in parts of 2^32 to a semitone, so
// 0x80000000 is 50 cents. The list and the header state the opposite sign, because a sample that
// sounds higher than its key must be played lower.
TEST_F(TransferFixture, TheSamplerGetsTheFineTuneTheListShows) {
    MakeBus("0:5=A3000");
    const struct {
        uint32_t unity, fraction;
        const char* root;
        const char* fine;
        uint8_t pitch;
        int16_t cents;
    } rows[] = {
        {60, uint32_t(7 / 100.0 * 4294967296.0), "60", "-7.00", 60, -7}, // truncated by its writer
        {60, 0x80000000u, "60", "-50.00", 60, -50},
        {69, uint32_t(std::llround(30 / 100.0 * 4294967296.0)), "69", "-30.00", 69, -30},
        {60, uint32_t(70 / 100.0 * 4294967296.0), "61", "+30.00", 61, 30},
        {60, uint32_t(99 / 100.0 * 4294967296.0), "61", "+1.00", 61, 1},
        {60, 0, "60", "0.00", 60, 0}, // after the plus-minus sign
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        WavFile f;
        f.words = kestrova::test::Sine(440, 44100, 400);
        f.smpl = true;
        f.unityNote = rows[i].unity;
        f.pitchFraction = rows[i].fraction;
        AddWav("t" + std::to_string(i) + ".wav", f);
    }
    size_t i = 0;
    for (const SampleEntry& e : list.m_sampleList) {
        const std::vector<std::string> cells = CSampleList::CellTexts(e);
        EXPECT_EQ(cells[2], rows[i].root) << i;
        const std::string fine = rows[i].fine;
        // Checked first, because the subtraction below would wrap around for a shorter cell and
        // substr would throw.
        ASSERT_GE(cells[4].size(), fine.size());
        EXPECT_EQ(cells[4].substr(cells[4].size() - fine.size()), fine) << i;
        ++i;
    }
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    const std::vector<EmulatedSample> got = bus->FirstSampler()->ReceivedSamples();
    ASSERT_EQ(got.size(), std::size(rows));
    for (i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].pitch, rows[i].pitch) << i;
        EXPECT_EQ(got[i].fraction, rows[i].cents) << i;
    }
}

// A fine tune set by hand or by auto-tune goes as the nearest whole cent, never truncated.
TEST_F(TransferFixture, AFractionalFineTuneIsRoundedToTheNearestCent) {
    MakeBus("0:5=A3000");
    const double fines[] = {-30.51, 6.99999998, 12.5, -12.5, 0.49};
    // 6.99999998 would be cut to 6 and -30.51 to -30. The halves go away from zero, 12.5 to 13 and
    // -12.5 to -13, where rounding to even would give 12 and -12.
    const int16_t sent[] = {-31, 7, 13, -13, 0};
    for (size_t i = 0; i < std::size(fines); ++i) {
        WavFile f;
        f.words = kestrova::test::Sine(440, 44100, 400);
        AddWav("h" + std::to_string(i) + ".wav", f);
    }
    size_t i = 0;
    // Written straight into the entries after intake, since these files have no smpl chunk to
    // carry a fine tune.
    for (SampleEntry& e : list.m_sampleList)
        e.m_dFineCents = fines[i++];
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    const std::vector<EmulatedSample> got = bus->FirstSampler()->ReceivedSamples();
    ASSERT_EQ(got.size(), std::size(fines));
    for (i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].fraction, sent[i]) << i;
}

} // namespace
