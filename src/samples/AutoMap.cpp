#include "samples/AutoMap.h"

#include <cstdint>

#include "samples/CSampleList.h"
#include "samples/SampleSorting.h"

namespace {

using EntryIt = std::list<SampleEntry>::iterator;

// End of the run of entries that share the root key of `first`.
EntryIt GroupEnd(EntryIt first, EntryIt last) {
    EntryIt it = first;
    while (it != last && it->m_nRootKey == first->m_nRootKey)
        ++it;
    return it;
}

void SetLow(EntryIt first, EntryIt last, int key) {
    for (EntryIt it = first; it != last; ++it)
        it->m_nLowKey = static_cast<uint16_t>(key);
}

void SetHigh(EntryIt first, EntryIt last, int key) {
    for (EntryIt it = first; it != last; ++it)
        it->m_nHighKey = static_cast<uint16_t>(key);
}

} // namespace

void MapKeyRanges(std::list<SampleEntry>& entries) {
    if (entries.empty()) return;
    SortEntryList(entries, SortKey::Root);

    const EntryIt last = entries.end();
    EntryIt lower = entries.begin();
    EntryIt lowerEnd = GroupEnd(lower, last);
    SetLow(lower, lowerEnd, 0);
    while (lowerEnd != last) {
        const EntryIt upper = lowerEnd;
        const EntryIt upperEnd = GroupEnd(upper, last);
        const int d = int{upper->m_nRootKey} - int{lower->m_nRootKey};
        // Keys between the roots go to the nearer one; the halfway key of an even gap goes up.
        const int above = (d % 2 != 0) ? (d + 1) / 2 : d / 2 + 1;
        const int below = (d % 2 != 0) ? (d - 1) / 2 : d / 2;
        SetHigh(lower, lowerEnd, upper->m_nRootKey - above);
        SetLow(upper, upperEnd, upper->m_nRootKey - below);
        lower = upper;
        lowerEnd = upperEnd;
    }
    SetHigh(lower, lowerEnd, 127);
}

void OnAutoMap(CSampleList& list) {
    if (list.m_sampleList.empty()) return;
    MapKeyRanges(list.m_sampleList);
    list.RebuildRows();
}
