#pragma once

#include <list>
#include <string>
#include <vector>

#include "samples/ISampleListSink.h"
#include "samples/ListDuplicates.h"
#include "samples/SampleEntry.h"

class ISampleConverter;
class ISampleListView;
class ISoundPlayer;

// The transfer list of the Sample Transfer page and every operation on it, without a window.
// The page forwards its ISampleListSink calls here.
class CSampleList {
  public:
    explicit CSampleList(ISampleListView* view = nullptr, ISoundPlayer* player = nullptr);

    void SetView(ISampleListView* view) {
        m_pView = view;
        m_bDuplicatesCurrent = false;
    }
    void SetPlayer(ISoundPlayer* player) { m_pPlayer = player; }
    // nullptr: files are taken as Kestrova's WAV reader reads them, nothing is converted.
    void SetConverter(ISampleConverter* converter) { m_pConverter = converter; }
    ISampleConverter* Converter() const { return m_pConverter; }
    bool HasView() const { return m_pView != nullptr; }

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
    // What the Fine and Kn cells mean, for their tooltips.
    static const char* FineToolTip();
    // "Transfer %d Sample(s) = %.2f MB to Device - %d Invalid Sample(s)" and whether Transfer is enabled.
    std::string TransferCaption() const;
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
    // What the Transfer caption counts, kept up to date while files are added.
    struct Counts {
        int valid = 0;
        int invalid = 0;
        double kBytes = 0.0;
        size_t entries = 0; // how many entries of the list are counted
        void Add(const SampleEntry& e);
    };
    static Counts Count(const std::list<SampleEntry>& entries);
    static std::string CaptionFor(const Counts& counts);
    void ShowCounts(bool initial);
    // Marks the entries from `first` on, which intake just appended, through the index.
    void MarkAdded(size_t first);

    Counts m_counts;
    // Valid while it holds the list as it is; a change it does not see makes intake build it anew.
    DuplicateIndex m_duplicates;
    bool m_bDuplicatesCurrent = false;
    ISampleListView* m_pView;
    ISoundPlayer* m_pPlayer;
    ISampleConverter* m_pConverter = nullptr;
};
