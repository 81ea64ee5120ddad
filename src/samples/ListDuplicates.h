#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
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

// The same marks, kept up to date while entries are appended, so that intake marks a file by looking up
// its path and name once instead of going over the whole list again.
class DuplicateIndex {
  public:
    void Clear();
    size_t Size() const { return m_items.size(); }
    // Appends the entry at the next position, with the tip its Name cell has besides a note; the positions
    // whose note this changed (the entry's own, and the first entry of a path or name that now has a
    // second) are added to `changed`.
    void Add(const SampleEntry& entry, std::string tip, std::vector<size_t>& changed);
    // The entry's duplicate note, "" for none (the texts of DuplicateNote).
    std::string Note(size_t position) const;
    // The tip given to Add, and below it the note.
    std::string Tip(size_t position) const;
    // The list row of the entry at `position`.
    int Row(size_t position) const { return m_items[position].number - 1; }

  private:
    // Only the first two members of a group are ever named in a note.
    struct Group {
        size_t first = 0;
        size_t second = 0;
        size_t count = 0;
    };
    struct Item {
        int number = 0;
        uint32_t pathGroup = 0;
        uint32_t nameGroup = 0;
        std::string tip;
    };
    uint32_t Join(std::unordered_map<std::string, uint32_t>& keys, const std::string& key, size_t position,
                  std::vector<size_t>& changed);
    int OtherNumber(uint32_t group, size_t position) const;

    std::unordered_map<std::string, uint32_t> m_paths;
    std::unordered_map<std::string, uint32_t> m_names;
    std::vector<Group> m_groups;
    std::vector<Item> m_items;
};
