#include "samples/SampleSorting.h"

#include <iterator>
#include <utility>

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

bool ShouldExchange(const SampleEntry& a, const SampleEntry& b, SortKey key) {
    switch (key) {
    case SortKey::Name:
        return NameGreater(a.m_strName, b.m_strName);
    case SortKey::Root:
        return a.m_nRootKey > b.m_nRootKey;
    case SortKey::InvalidReverse:
        // Not an ordering: a valid entry always moves back, which reverses the valid ones.
        return a.m_bValid == 1;
    }
    return false;
}

} // namespace

SortRadios SelectSortKey(SortKey key) {
    SortRadios radios;
    radios.bName = key == SortKey::Name;
    radios.bRoot = key == SortKey::Root;
    radios.bInvalidReverse = key == SortKey::InvalidReverse;
    return radios;
}

const char* SortButtonCaption(SortKey key) {
    switch (key) {
    case SortKey::Name:
        return "Sort Samples:\nby Name";
    case SortKey::Root:
        return "Sort Samples:\nby Root Note";
    case SortKey::InvalidReverse:
        return "Sort Samples:\nInvalid first";
    }
    return "";
}

std::optional<SortKey> ChosenSortKey(const SortRadios& radios) {
    if (radios.bName) return SortKey::Name;
    if (radios.bRoot) return SortKey::Root;
    if (radios.bInvalidReverse) return SortKey::InvalidReverse;
    return std::nullopt;
}

void BubbleSortEntries(std::list<SampleEntry>& entries, SortKey key) {
    const size_t count = entries.size();
    if (count < 2) return;
    // The Invalid / Reverse result depends on the pass structure, so it is kept as it stands:
    // each pass ends one node earlier, at most count - 1 passes, stop after a pass without exchange.
    auto end = std::prev(entries.end());
    for (size_t pass = 1; pass < count; ++pass) {
        if (end == entries.begin()) return;
        bool exchanged = false;
        for (auto a = entries.begin(); a != end; ++a) {
            auto b = std::next(a);
            if (ShouldExchange(*a, *b, key)) {
                std::swap(*a, *b);
                exchanged = true;
            }
        }
        if (!exchanged) return;
        --end;
    }
}

void SortEntries(CSampleList& list, SortKey key) {
    BubbleSortEntries(list.m_sampleList, key);
    list.RebuildRows();
}

void OnSortSamples(CSampleList& list, const SortRadios& radios) {
    if (const auto key = ChosenSortKey(radios)) SortEntries(list, *key);
}
