#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "samples/SampleEntry.h"

// Undo and redo for the transfer list: each step keeps the whole list as it was before the step.
// Lists are short (hundreds of entries of a few strings), so a copy per step is cheap and can never
// get out of step with the operations that made it.
class CListHistory {
  public:
    explicit CListHistory(size_t depth = 100) : m_nDepth(depth) {}

    // Before a change named `step` ("Auto Tune", "Erase All"): keeps `before`; forgets what could be redone.
    void Record(const std::list<SampleEntry>& before, std::string step);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The name of the step Undo / Redo would take back or do again; "" when there is none.
    std::string UndoName() const { return m_undo.empty() ? std::string() : m_undo.back().name; }
    std::string RedoName() const { return m_redo.empty() ? std::string() : m_redo.back().name; }

    // The list to go back to; `current` is kept so that the step can be done again.
    std::list<SampleEntry> Undo(const std::list<SampleEntry>& current);
    std::list<SampleEntry> Redo(const std::list<SampleEntry>& current);
    void Clear();

    // The entries show the same things in the same order (what a step can change).
    static bool SameList(const std::list<SampleEntry>& a, const std::list<SampleEntry>& b);

  private:
    struct Step {
        std::string name;
        std::list<SampleEntry> list;
    };
    size_t m_nDepth;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};
