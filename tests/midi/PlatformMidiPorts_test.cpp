#include <gtest/gtest.h>

#include "midi/PlatformMidiPorts.h"

namespace {

// This platform's listing (WinMM under wine, the raw MIDI nodes on Linux) runs on any machine: each port
// it lists has an id and a name, and an empty list says why.
TEST(PlatformMidiPorts, ListingRunsAndExplainsAnEmptyResult) {
    auto ports = CreatePlatformMidiPorts();
    ASSERT_TRUE(ports);
    const auto list = ports->List();
    for (const auto& p : list) {
        EXPECT_FALSE(p.id.empty());
        EXPECT_FALSE(p.name.empty());
        EXPECT_FALSE(p.emulated);
        if (!p.accessible) {
            EXPECT_FALSE(p.accessError.empty());
        }
    }
    if (list.empty()) {
        EXPECT_FALSE(ports->DiscoveryError().empty());
    }
    MidiPortInfo none;
    std::string error;
    EXPECT_FALSE(FindMidiPort(list, "no such port", none, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
