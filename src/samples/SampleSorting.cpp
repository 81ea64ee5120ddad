#include "samples/SampleSorting.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "samples/CSampleList.h"

namespace {

bool NameGreater(const std::string& a, const std::string& b) {
    // Byte by byte on unsigned codes: capitals before small letters, a prefix first.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca > cb;
    }
    return a.size() > b.size();
}

// A stable sort of the nodes by a key taken out once: the keys are sorted in one contiguous array, then
// the nodes are moved into that order without copying an entry.
template <class Key, class Less> void SortByKey(std::list<SampleEntry>& entries, Key key, Less less) {
    using It = std::list<SampleEntry>::iterator;
    std::vector<std::pair<decltype(key(entries.front())), It>> order;
    order.reserve(entries.size());
    for (It it = entries.begin(); it != entries.end(); ++it)
        order.emplace_back(key(*it), it);
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    std::list<SampleEntry> sorted;
    for (const auto& item : order)
        sorted.splice(sorted.end(), entries, item.second);
    entries.swap(sorted);
}

} // namespace

SortRadios SelectSortKey(SortKey key) {
    SortRadios radios;
    radios.bName = key == SortKey::Name;
    radios.bRoot = key == SortKey::Root;
    radios.bInvalidReverse = key == SortKey::InvalidReverse;
    return radios;
}

std::optional<SortKey> ChosenSortKey(const SortRadios& radios) {
    if (radios.bName) return SortKey::Name;
    if (radios.bRoot) return SortKey::Root;
    if (radios.bInvalidReverse) return SortKey::InvalidReverse;
    return std::nullopt;
}

void SortEntryList(std::list<SampleEntry>& entries, SortKey key) {
    if (entries.size() < 2) return;
    switch (key) {
    case SortKey::Name:
        // The names live in the nodes anyway: the list's own stable merge sort is the quicker one here.
        entries.sort(
            [](const SampleEntry& a, const SampleEntry& b) { return NameGreater(b.m_strName, a.m_strName); });
        return;
    case SortKey::Root:
        SortByKey(
            entries, [](const SampleEntry& e) { return e.m_nRootKey; },
            [](uint16_t a, uint16_t b) { return a < b; });
        return;
    case SortKey::InvalidReverse: {
        // The exchange rule "a valid entry always moves back" carries the first valid entry of every pass
        // to the end of that pass: the invalid entries keep their order, the valid ones end up reversed.
        std::list<SampleEntry> valid;
        for (auto it = entries.begin(); it != entries.end();) {
            auto next = std::next(it);
            if (it->m_bValid == 1) valid.splice(valid.begin(), entries, it);
            it = next;
        }
        entries.splice(entries.end(), valid);
        return;
    }
    }
}

void SortEntries(CSampleList& list, SortKey key) {
    SortEntryList(list.m_sampleList, key);
    list.RebuildRows();
}

void OnSortSamples(CSampleList& list, const SortRadios& radios) {
    if (const auto key = ChosenSortKey(radios)) SortEntries(list, *key);
}
