#pragma once

#include <list>
#include <string>
#include <vector>

#include "samples/SampleEntry.h"

// Entries that stand for the same file, or that will carry the same name on the sampler (which shows
// only the name, so two such samples cannot be told apart there).
struct ListDuplicates {
    std::vector<int>
        samePathAs; // per list position: the number of the first other entry with its path, 0: none
    std::vector<int> sameNameAs; // the same for the sampler name
    int samePathCount = 0;       // entries whose path an earlier entry has
    int sameNameCount = 0;       // entries whose sampler name an earlier entry has
};

ListDuplicates FindDuplicates(const std::list<SampleEntry>& entries);

// The tooltip of a duplicate's Name cell; "" for an entry without one.
std::string DuplicateNote(const ListDuplicates& duplicates, size_t position);
