#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "samples/CListHistory.h"
#include "samples/CSampleList.h"
#include "samples/SampleSorting.h"

struct AutoTuneSummary;
struct BatchResult;

// The long work that holds the list: while it runs the list must not change under it.
enum class PageWork {
    None,
    Converting,        // files of an intake are converted: the list and the intake wait, the tools do not
    OpeningInstrument, // an instrument is read on the worker: everything waits
    FindingStart,      // the sampler's memory is read for the first free number: everything waits
    Sending            // the batch runs: everything waits, Cancel shows
};

// What the page's controls may do now.
struct PageControls {
    bool list = true;      // the table, and drops on it
    bool intake = true;    // Open Wav Files, Open Complete Folder
    bool tools = true;     // the groups, Auto Map, Auto Tune, where the samples go
    bool transfer = false; // the Transfer button
    bool eraseRow = false; // Erase Nr
    bool stepField = true; // the step field and its spin ("Only White Keys" turns them off)
    bool undo = false;
    bool redo = false;
};

// The Sample Transfer page as a model: the list and its undo history, whether it holds unsaved work, the
// instrument file it belongs to, what is enabled, and what the status line says. The window shows it and
// asks the questions; everything here runs without one.
class CTransferPageModel {
  public:
    explicit CTransferPageModel(ISampleListView* view = nullptr, ISoundPlayer* player = nullptr);

    CSampleList& List() { return m_list; }
    const CSampleList& List() const { return m_list; }
    const std::list<SampleEntry>& Entries() const { return m_list.m_sampleList; }
    const CListHistory& History() const { return m_history; }

    // Called when the status line, the undo history or the unsaved state changed.
    std::function<void()> m_onStatus;
    std::function<void()> m_onHistory;

    // --- The status line ---
    const std::string& Status() const { return m_strStatus; }
    void SetStatus(const std::string& text);

    // --- What is enabled ---
    void SetWork(PageWork work);
    PageWork Work() const { return m_eWork; }
    // Undo acts only on a list that can be seen: Ctrl+Z on another page must not change it unseen.
    void SetVisible(bool visible);
    void SetWhiteKeys(bool onlyWhiteKeys);
    bool WhiteKeys() const { return m_bWhiteKeys; }
    // The list may change by a step of the user's (no long work holds it).
    bool ListFree() const { return m_eWork == PageWork::None; }
    PageControls Controls() const;

    // --- Steps: each is one step of the undo history, named, and said on the status line ---
    // Runs `change`; a change that leaves the list as it was is not kept. `status` empty: the step's name.
    void Change(const std::string& step, const std::function<void()>& change, const std::string& status = {});
    // Keeps `before` as the step `step` if the list changed since; true when it did.
    bool KeepStep(const std::list<SampleEntry>& before, const std::string& step);
    void Renumber(int startNote, int step, bool onlyWhiteKeys);
    void ResetAll(int note);
    void Sort(const SortRadios& radios);
    void EraseRow();
    void EraseInvalid();
    // Erase All asks first when entries were edited; `declined`: the user kept them.
    bool EraseAllAsks() const { return EditedCount() > 0; }
    void EraseAll();
    void EraseAllDeclined() { SetStatus("Nothing erased"); }
    void AutoMap();
    // Files into the list, naming what could not be read, what came twice and names the sampler would repeat.
    void AddReadFiles(const std::vector<std::string>& paths);
    void CellEdited(int row, int column, const std::string& text, CellUpdate results[4]);
    // The row chosen in the table (Erase Nr and F3 act on it); an invalid one says why on the status line.
    void ChooseRow(int row);
    void AutoTuneRow(int row);
    int EraseKey(int row, int column);
    // The Auto Tune dialog changed the list from `before`.
    void AutoTuned(const std::list<SampleEntry>& before, const AutoTuneSummary& summary);
    bool Undo();
    bool Redo();

    // --- Unsaved work and the instrument file ---
    // The list changed since it was last saved (or, never saved, since the program started) and something
    // would be lost: entries, or the file it belongs to that now holds other ones.
    bool HasUnsavedWork() const;
    int EditedCount() const;
    // "5 sample(s) in the list, 2 of them edited (names, keys or tuning)".
    std::string UnsavedWorkText() const;
    void MarkSaved();
    const std::string& InstrumentPath() const { return m_strInstrumentPath; }
    // The list now belongs to `path` ("" for none); `saved`: it is as that file holds it.
    void SetInstrument(const std::string& path, bool saved);

    // --- The batch ---
    // Transfer was pressed and the first number is known: the batch takes the list as it is now.
    void BatchStarted(const std::string& model, const std::string& address);
    // The batch is over after `seconds`: the sent entries can be put back by Undo; the status says how it
    // went.
    void BatchEnded(const BatchResult& result, long long seconds);
    std::string BatchStatus(const BatchResult& result, long long seconds) const;

  private:
    void HistoryChanged();

    CSampleList m_list;
    CListHistory m_history;
    std::string m_strStatus;
    PageWork m_eWork = PageWork::None;
    bool m_bVisible = true;
    bool m_bWhiteKeys = false;
    int m_nRevision = 0;      // counts the changes of the list
    int m_nSavedRevision = 0; // m_nRevision when the list was last saved
    std::string m_strInstrumentPath;
    std::list<SampleEntry> m_batchBefore; // the list when the batch started, for "Undo Transfer"
    int m_nBatchTotal = 0;
    std::string m_strBatchModel;
    std::string m_strBatchAddress;
};
