#include "samples/CListHistory.h"

#include <utility>

void CListHistory::Record(const std::list<SampleEntry>& before, std::string step) {
    m_undo.push_back(Step{std::move(step), before});
    // With a depth of 100, the 101st step pushes out the oldest.
    if (m_undo.size() > m_nDepth) m_undo.erase(m_undo.begin());
    m_redo.clear();
}

std::list<SampleEntry> CListHistory::Undo(const std::list<SampleEntry>& current) {
    if (m_undo.empty()) return current;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back(Step{step.name, current});
    return std::move(step.list);
}

std::list<SampleEntry> CListHistory::Redo(const std::list<SampleEntry>& current) {
    if (m_redo.empty()) return current;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(Step{step.name, current});
    return std::move(step.list);
}

void CListHistory::Clear() {
    m_undo.clear();
    m_redo.clear();
}

bool CListHistory::SameList(const std::list<SampleEntry>& a, const std::list<SampleEntry>& b) {
    if (a.size() != b.size()) return false;
    auto same = [](const SampleEntry& x, const SampleEntry& y) {
        return x.m_strPath == y.m_strPath && x.m_strSendPath == y.m_strSendPath &&
               x.m_strName == y.m_strName && x.m_nRootKey == y.m_nRootKey && x.m_nLowKey == y.m_nLowKey &&
               x.m_nHighKey == y.m_nHighKey && x.m_dFineCents == y.m_dFineCents &&
               x.m_nFineSteps == y.m_nFineSteps && x.m_bValid == y.m_bValid &&
               x.m_eRootSource == y.m_eRootSource;
    };
    // The sizes are equal by now, so `j` needs no end test of its own.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (!same(*i, *j)) return false;
    return true;
}
