// Erasing entries, the erase selection and the F2 preview of the transfer list.
#include "samples/CSampleList.h"

#include "samples/ISampleListView.h"
#include "samples/ISoundPlayer.h"
#include "samples/NoteNames.h"

namespace {

// Removes the first entry numbered row + 1; false when there is none.
bool RemoveEntryAtRow(std::list<SampleEntry>& entries, int row) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->m_nNumber - 1 == row) {
            entries.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

void CSampleList::OnItemSelected(int row) {
    m_nEraseRow = row;
    if (m_pView) {
        m_pView->ShowEraseRow(row);
        m_pView->ShowKeyHint(KeyHint::RowKeys);
    }
}

void CSampleList::OnEraseNr() {
    if (m_nEraseRow < 0) return;
    if (!RemoveEntryAtRow(m_sampleList, m_nEraseRow)) return;
    m_nEraseRow = -1;
    RebuildRows();
}

void CSampleList::OnEraseInvalid() {
    // Everything UpdateCounts counts as invalid goes, so Transfer can be enabled afterwards.
    m_sampleList.remove_if([](const SampleEntry& entry) { return entry.m_bValid != 1; });
    RebuildRows();
}

void CSampleList::OnEraseAll() {
    m_sampleList.clear();
    if (m_pView) m_pView->DeleteAllRows();
    m_nNextNumber = 1;
    UpdateCounts(false);
}

int CSampleList::OnEraseKey(int row, int column) {
    // F3 needs a row chosen since the list last changed; it then erases the current row.
    if (m_nEraseRow < 0) return 0;
    if (!RemoveEntryAtRow(m_sampleList, row)) return 0;
    m_nEraseRow = -1;
    RebuildRows();
    return column;
}

void CSampleList::OnPlayKey(int row) {
    if (row != m_nPlayingRow) {
        m_nPlayingRow = -1;
        if (m_pPlayer) m_pPlayer->Stop();
    } else if (!m_pPlayer || !m_pPlayer->IsPlaying()) {
        m_nPlayingRow = -1;
    }

    if (m_nPlayingRow == -1) {
        if (m_nEraseRow < 0) return;
        if (const SampleEntry* entry = EntryAtRow(row); entry && m_pPlayer) m_pPlayer->Play(entry->SendPath());
        m_nPlayingRow = row;
    } else {
        // The same row still plays: F2 stops it.
        if (m_pPlayer) m_pPlayer->Stop();
        m_nPlayingRow = -1;
    }
}
