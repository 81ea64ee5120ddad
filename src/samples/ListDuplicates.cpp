#include "samples/ListDuplicates.h"

#include <map>
#include <utility>

namespace {

// The sampler tells names apart by their first 16 characters.
std::string SamplerKey(const SampleEntry& e) {
    return e.m_strName.substr(0, 16);
}

std::string SameFileNote(int number) {
    return "The same file as Nr. " + std::to_string(number);
}

std::string SameNameNote(int number) {
    return "The same name on the sampler as Nr. " + std::to_string(number);
}

} // namespace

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
        byName[SamplerKey(e)].push_back(i);
        numbers.push_back(e.m_nNumber);
        ++i;
    }
    auto mark = [&](const std::map<std::string, std::vector<size_t>>& groups, std::vector<int>& as,
                    int& count) {
        for (const auto& [key, positions] : groups) {
            if (positions.size() < 2) continue;
            count += static_cast<int>(positions.size()) - 1;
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
        note = SameFileNote(d.samePathAs[position]);
    else if (position < d.sameNameAs.size() && d.sameNameAs[position] != 0)
        note = SameNameNote(d.sameNameAs[position]);
    return note;
}

void DuplicateIndex::Clear() {
    m_paths.clear();
    m_names.clear();
    m_groups.clear();
    m_items.clear();
}

uint32_t DuplicateIndex::Join(std::unordered_map<std::string, uint32_t>& keys, const std::string& key,
                              size_t position, std::vector<size_t>& changed) {
    const auto [found, added] = keys.try_emplace(key, uint32_t(m_groups.size()));
    if (added) m_groups.push_back(Group{position, 0, 0});
    Group& group = m_groups[found->second];
    if (group.count == 1) {
        group.second = position;
        changed.push_back(group.first); // the first one now has a partner to name
    }
    ++group.count;
    return found->second;
}

void DuplicateIndex::Add(const SampleEntry& entry, std::string tip, std::vector<size_t>& changed) {
    const size_t position = m_items.size();
    Item item;
    item.number = entry.m_nNumber;
    item.tip = std::move(tip);
    item.pathGroup = Join(m_paths, entry.m_strPath, position, changed);
    item.nameGroup = Join(m_names, SamplerKey(entry), position, changed);
    const bool duplicate = m_groups[item.pathGroup].count > 1 || m_groups[item.nameGroup].count > 1;
    m_items.push_back(std::move(item));
    if (duplicate) changed.push_back(position);
}

int DuplicateIndex::OtherNumber(uint32_t group, size_t position) const {
    const Group& g = m_groups[group];
    if (g.count < 2) return 0;
    return m_items[position == g.first ? g.second : g.first].number;
}

std::string DuplicateIndex::Note(size_t position) const {
    const Item& item = m_items[position];
    if (const int number = OtherNumber(item.pathGroup, position)) return SameFileNote(number);
    if (const int number = OtherNumber(item.nameGroup, position)) return SameNameNote(number);
    return "";
}

std::string DuplicateIndex::Tip(size_t position) const {
    const std::string note = Note(position);
    const std::string& tip = m_items[position].tip;
    if (note.empty()) return tip;
    return tip.empty() ? note : tip + "\n" + note;
}
