#pragma once

#include <list>
#include <string>
#include <vector>

#include "samples/ISampleListSink.h"
#include "samples/ISampleListView.h"
#include "samples/SampleEntry.h"

class ISampleConverter;
class ISoundPlayer;

// The transfer list of the Sample Transfer page and every operation on it, without a window.
// The page forwards its ISampleListSink calls here.
class CSampleList {
  public:
    explicit CSampleList(ISampleListView* view = nullptr, ISoundPlayer* player = nullptr);

    void SetView(ISampleListView* view) { m_pView = view; }
    void SetPlayer(ISoundPlayer* player) { m_pPlayer = player; }
    // nullptr: files are taken as Kestrova's WAV reader reads them, nothing is converted.
    void SetConverter(ISampleConverter* converter) { m_pConverter = converter; }
    ISampleConverter* Converter() const { return m_pConverter; }

    // Intake and rows.
    void AddFiles(const std::vector<std::string>& paths);
    static int ReadWaveInfo(SampleEntry& entry);
    bool InsertRow(SampleEntry& entry);
    void RebuildRows();
    // The Name cells of entries with the same file or the same sampler name say so in their tooltip.
    // clearOthers: the other Name cells lose a note they may have had (after a name changed).
    void MarkDuplicates(bool clearOthers = false);
    void UpdateCounts(bool initial);
    void OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]);

    // The 16 cell texts of an entry.
    static std::vector<std::string> CellTexts(const SampleEntry& entry);
    // "24-bit 96 kHz FLAC, converted to 16-bit 48 kHz stereo"; "" for a row that is not converted.
    static std::string ConvertedToolTip(const SampleEntry& entry);
    // The counts the Transfer button shows, and whether it is enabled.
    ListCounts Counts() const;
    bool TransferEnabled() const;

    // Erasing, selection and preview.
    void OnItemSelected(int row);
    void OnEraseNr();
    void OnEraseInvalid();
    void OnEraseAll();
    int OnEraseKey(int row, int column);
    void OnPlayKey(int row);

    // Entry with m_nNumber == row + 1, or nullptr.
    SampleEntry* EntryAtRow(int row);

    std::list<SampleEntry> m_sampleList;
    int m_nNextNumber = 1;
    int m_nEraseRow = -1;
    int m_nPlayingRow = -1;
    SampleEntry m_scratchEntry;

  private:
    ISampleListView* m_pView;
    ISoundPlayer* m_pPlayer;
    ISampleConverter* m_pConverter = nullptr;
};
