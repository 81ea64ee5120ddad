#include "pitch/FrequencyToNote.h"

#include <gtest/gtest.h>

namespace {

TEST(FrequencyToNote, NearestNoteAndCents) {
    const struct {
        double hz;
        int note;
        double noteHz;
        double cents;
    } cases[] = {
        {440.0, 69, 440.0, 0.0},
        {440.0848388671875, 69, 440.0, -0.334},
        {430.6640625, 69, 440.0, 37.129},
        {999.755859375, 83, 987.767, -20.887},
        {261.6255653, 60, 261.626, 0.0},
        {2.0, -24, 2.0439, 37.632},             // below note 0: a negative note number
        {16000.0, 131, 15804.27, -21.31},       // the top of the search range lies above 127
        {452.8903681182331, 69, 440.0, -49.99}, // just under half a semitone above A4
    };
    for (const auto& c : cases) {
        const NoteMatch m = FrequencyToNote(c.hz);
        EXPECT_EQ(m.note, c.note) << c.hz;
        EXPECT_NEAR(m.noteFrequency, c.noteHz, 0.01) << c.hz;
        EXPECT_NEAR(m.cents, c.cents, 0.001) << c.hz;
    }
}

TEST(FrequencyToNote, PositiveCentsMeanThePitchLiesBelow) {
    EXPECT_GT(FrequencyToNote(439.0).cents, 0.0);
    EXPECT_LT(FrequencyToNote(441.0).cents, 0.0);
}

} // namespace
