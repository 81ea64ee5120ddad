#include "transferpage/CTransferPageModel.h"

#include "base/Utf8Path.h"

CTransferPageModel::CTransferPageModel(ISampleListView* view, ISoundPlayer* player) : m_list(view, player) {}

void CTransferPageModel::SetStatus(const std::string& text) {
    m_strStatus = text;
    if (m_onStatus) m_onStatus();
}

void CTransferPageModel::SetWork(PageWork work) {
    m_eWork = work;
    HistoryChanged();
}

void CTransferPageModel::SetVisible(bool visible) {
    m_bVisible = visible;
    HistoryChanged();
}

void CTransferPageModel::SetWhiteKeys(bool onlyWhiteKeys) {
    m_bWhiteKeys = onlyWhiteKeys;
}

PageControls CTransferPageModel::Controls() const {
    PageControls c;
    const bool free = m_eWork == PageWork::None;
    // A conversion holds the list and the intake; the tools work on the entries already there.
    c.list = c.intake = free;
    c.tools = free || m_eWork == PageWork::Converting;
    c.transfer = free && m_list.TransferEnabled();
    c.eraseRow = c.tools && m_list.m_nEraseRow >= 0;
    c.stepField = c.tools && !m_bWhiteKeys;
    c.undo = free && m_bVisible && m_history.CanUndo();
    c.redo = free && m_bVisible && m_history.CanRedo();
    return c;
}

void CTransferPageModel::HistoryChanged() {
    if (m_onHistory) m_onHistory();
}

void CTransferPageModel::Change(const std::string& step, const std::function<void()>& change,
                                const std::string& status) {
    const std::list<SampleEntry> before = m_list.m_sampleList;
    change();
    KeepStep(before, step);
    SetStatus(status.empty() ? step : status);
}

bool CTransferPageModel::KeepStep(const std::list<SampleEntry>& before, const std::string& step) {
    if (CListHistory::SameList(before, m_list.m_sampleList)) return false;
    m_history.Record(before, step);
    ++m_nRevision;
    HistoryChanged();
    return true;
}

bool CTransferPageModel::Undo() {
    if (!m_history.CanUndo() || !ListFree()) return false;
    const std::string step = m_history.UndoName();
    m_list.m_sampleList = m_history.Undo(m_list.m_sampleList);
    ++m_nRevision;
    m_list.RebuildRows();
    SetStatus("Undone: " + step);
    HistoryChanged();
    return true;
}

bool CTransferPageModel::Redo() {
    if (!m_history.CanRedo() || !ListFree()) return false;
    const std::string step = m_history.RedoName();
    m_list.m_sampleList = m_history.Redo(m_list.m_sampleList);
    ++m_nRevision;
    m_list.RebuildRows();
    SetStatus("Done again: " + step);
    HistoryChanged();
    return true;
}

int CTransferPageModel::EditedCount() const {
    int edited = 0;
    for (const SampleEntry& e : m_list.m_sampleList)
        edited += e.m_bEdited ? 1 : 0;
    return edited;
}

bool CTransferPageModel::HasUnsavedWork() const {
    // An emptied list is a change too when a file holds what it had.
    return m_nRevision != m_nSavedRevision && (!m_list.m_sampleList.empty() || !m_strInstrumentPath.empty());
}

std::string CTransferPageModel::UnsavedWorkText() const {
    const int count = int(m_list.m_sampleList.size());
    if (count == 0)
        return "the list was emptied; " + Utf8FileName(m_strInstrumentPath) + " still holds what was saved";
    const int edited = EditedCount();
    std::string text = std::to_string(count) + " sample(s) in the list";
    if (edited > 0) text += ", " + std::to_string(edited) + " of them edited (names, keys or tuning)";
    return text;
}

void CTransferPageModel::MarkSaved() {
    m_nSavedRevision = m_nRevision;
    HistoryChanged();
}

void CTransferPageModel::SetInstrument(const std::string& path, bool saved) {
    m_strInstrumentPath = path;
    if (saved)
        MarkSaved();
    else
        HistoryChanged();
}
