#pragma once

#include <array>
#include <list>
#include <vector>

#include "samples/SampleEntry.h"

// One valid entry's key range on the keyboard picture, on the lane that keeps it clear of the others.
struct KeymapBar {
    int row = 0;  // list row of the entry
    int low = 0;  // 0..127
    int high = 0; // 0..127, >= low
    int root = 0; // may lie outside low..high after a hand-set root
    int lane = 0; // 0 is the lane nearest the keys
};

struct KeymapLayout {
    std::vector<KeymapBar> bars; // in row order
    int lanes = 0;
    std::array<bool, 128> covered{}; // keys some bar reaches

    // The bar of `row`, or nullptr (an invalid entry has none).
    const KeymapBar* BarOfRow(int row) const;
    // The keys no bar reaches, as ranges low..high.
    std::vector<std::pair<int, int>> Gaps() const;
};

// Lays out the key ranges of the valid entries: ranges clamped to the 128 MIDI notes, overlapping
// ranges put on separate lanes (each bar on the lowest lane where it overlaps nothing).
KeymapLayout LayOutKeymap(const std::list<SampleEntry>& entries);
