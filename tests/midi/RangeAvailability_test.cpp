// Where the key ranges of a batch may go, decided before anything is sent: one table of the cases.
#include <gtest/gtest.h>

#include "midilink/RangesAfterTransfer.h"

namespace {

TEST(RangeAvailabilityTest, FollowsTheModelThePortAndWhatTheSamplerDidBefore) {
    using A = RangeAvailability;
    using S = SmdiMidiTaken;
    struct Case {
        const char* model;
        bool port;
        S smdi;
        A expected;
    };
    const Case cases[] = {
        {"A4000", false, S::Untried, A::Available}, // the first batch asks over SCSI
        {"A4000", false, S::Taken, A::Available},
        {"A4000", false, S::Refused, A::NeedsPort},
        {"A5000", true, S::Refused, A::Available},
        {"A3000", true, S::Taken, A::NotDocumented}, // nothing is sent to an A3000 at all
        {"A3000", false, S::Untried, A::NotDocumented},
        {"", true, S::Untried, A::NoSampler},
        {"Ax000", true, S::Untried, A::NoSampler},
        {"a4000", true, S::Untried, A::NoSampler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.port ? " port" : " no port") + " " +
                     std::to_string(int(c.smdi)));
        EXPECT_EQ(RangesAvailable(c.model, c.port, c.smdi), c.expected);
    }
}

TEST(RangeAvailabilityTest, ModelNamesAreThoseTheMidiSideKnows) {
    EXPECT_EQ(MidiModelFromName("A3000"), MidiSamplerModel::A3000);
    EXPECT_EQ(MidiModelFromName("A4000"), MidiSamplerModel::A4000);
    EXPECT_EQ(MidiModelFromName("A5000"), MidiSamplerModel::A5000);
    EXPECT_EQ(MidiModelFromName("A5000 "), MidiSamplerModel::Unknown);
    EXPECT_EQ(MidiModelFromName(""), MidiSamplerModel::Unknown);
}

} // namespace
