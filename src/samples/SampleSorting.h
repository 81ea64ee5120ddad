#pragma once

#include <list>
#include <optional>

#include "samples/SampleEntry.h"

class CSampleList;

// The three keys of the Sort group.
enum class SortKey { Name, Root, InvalidReverse };

// Check states of the radios radSortName "Name", radSortRoot "Root" and radSortInvalid "Invalid / Reverse".
struct SortRadios {
    bool bName = false;
    bool bRoot = false;
    bool bInvalidReverse = false;
};

// The radio handlers: the chosen radio checked, its two partners unchecked.
SortRadios SelectSortKey(SortKey key);

// The first checked radio in the order Name, Root, Invalid / Reverse; none checked: nothing.
std::optional<SortKey> ChosenSortKey(const SortRadios& radios);

// Sorts the entries in O(n log n) into the order a bubble sort exchanging neighbours would give: Name and
// Root are stable; Invalid / Reverse puts the invalid entries first, in their order, and the valid ones
// after them, reversed. No rebuild.
void SortEntryList(std::list<SampleEntry>& entries, SortKey key);

// Sorts the transfer list and rebuilds its rows (also when nothing moved).
void SortEntries(CSampleList& list, SortKey key);

// btnSort: sorts by the chosen key; with no radio checked nothing happens.
void OnSortSamples(CSampleList& list, const SortRadios& radios);
