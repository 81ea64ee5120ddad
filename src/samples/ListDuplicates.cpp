/*
 * Groups list positions by path and by shortened name, then gives each member of a shared group
 * the number of another member. The vectors in the result run parallel to the list, which
 * DuplicateNote relies on when it looks up a position.
 */
#include "samples/ListDuplicates.h"

#include <map>

ListDuplicates FindDuplicates(const std::list<SampleEntry>& entries) {
    ListDuplicates d;
    d.samePathAs.assign(entries.size(), 0);
    d.sameNameAs.assign(entries.size(), 0);
    std::map<std::string, std::vector<size_t>> byPath;
    std::map<std::string, std::vector<size_t>> byName;
    std::vector<int> numbers;
    size_t i = 0;
    for (const SampleEntry& e : entries) {
        byPath[e.m_strPath].push_back(i);
        // Names that differ only after their first 16 bytes count as the same.
        byName[e.m_strName.substr(0, 16)].push_back(i);
        numbers.push_back(e.m_nNumber);
        ++i;
    }
    auto mark = [&](const std::map<std::string, std::vector<size_t>>& groups, std::vector<int>& as,
                    int& count) {
        for (const auto& [key, positions] : groups) {
            if (positions.size() < 2) continue;
            count += static_cast<int>(positions.size()) - 1;
            // The first position points to the second, the others to the first: numbers 1, 4 and 7
            // get 4, 1 and 1, and the count grows by 2.
            for (size_t p : positions)
                as[p] = numbers[positions[p == positions.front() ? 1 : 0]];
        }
    };
    mark(byPath, d.samePathAs, d.samePathCount);
    mark(byName, d.sameNameAs, d.sameNameCount);
    return d;
}

std::string DuplicateNote(const ListDuplicates& d, size_t position) {
    std::string note;
    if (position < d.samePathAs.size() && d.samePathAs[position] != 0)
        note = "The same file as Nr. " + std::to_string(d.samePathAs[position]);
    else if (position < d.sameNameAs.size() && d.sameNameAs[position] != 0)
        note = "The same name on the sampler as Nr. " + std::to_string(d.sameNameAs[position]);
    return note;
}
