#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QWidget>

#include "midilink/RangesAfterTransfer.h"
#include "midilink/SdsBatch.h"
#include "samples/ISampleListSink.h"
#include "samples/ISampleListView.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/ITransferObserver.h"
#include "transferpage/CTransferPageModel.h"
#include "ui/app/CWorkerThread.h"
#include "ui/pages/transfer/FileIntake.h"

class CConversionIntake;
class CEraseGroup;
class CInstrumentFileActions;
class CKestrovaApp;
class CKeymapView;
class CRootNoteGroup;
class CSampleListCtrl;
class CScsiWaitHooks;
class CSendGroup;
class CSortGroup;
class CTransferNumbering;
class CWaveformView;
class ISoundPlayer;
class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
struct OperationProgress;

// The "Sample Transfer" page: it shows the page model (the list, what is enabled, the status line) in its
// views (the table, keymap and waveform, the root-note, sort, erase and send groups) and runs the long
// work: the batch, on the page's worker thread, reporting back as queued calls.
class CSampleTransferPage : public QWidget, public ISampleListSink, public ISampleListView {
    Q_OBJECT
  public:
    explicit CSampleTransferPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CSampleTransferPage() override;

    CKestrovaApp* GetApp() const { return m_pApp; }
    CTransferPageModel& Model() { return m_model; }
    CSampleList& SampleList() { return m_model.List(); }
    CSampleListCtrl* ListCtrl() const { return m_listSamples; }
    CTransferNumbering* Numbering() const;
    CFileIntake& FileIntake() { return m_fileIntake; }
    void SetFileChooser(std::shared_ptr<IFileChooser> chooser) {
        m_fileIntake.SetChooser(std::move(chooser));
    }
    // The batch of the last Transfer press, or null before the first one. Read it only while no batch runs.
    CBatchTransfer* Batch() const { return m_pBatch.get(); }
    // From the press of Transfer (what the sampler holds is read first) until the batch is over; also
    // while an instrument is read on the worker.
    bool IsTransferRunning() const {
        return m_worker.IsRunning() || m_model.Work() == PageWork::FindingStart ||
               m_model.Work() == PageWork::Sending;
    }
    // Files the sampler cannot take are converted here on the way in.
    CConversionIntake* Conversion() const { return m_pConversion; }
    CKeymapView* Keymap() const { return m_keymap; }
    CWaveformView* Waveform() const { return m_waveform; }
    // "Set key ranges" enabled (or why not) as the core decides from the sampler found, the MIDI port chosen
    // and whether the sampler took MIDI over SCSI.
    void UpdateRangeChoice();
    // The key-range step of the last batch that had one.
    const std::optional<RangeStepResult>& LastRangeStep() const { return m_rangeStep; }
    // The line under the transfer controls that says what just happened.
    void SetStatus(const QString& text);
    QString Status() const;
    // Redraws the keymap and the waveform from the list; changes of the list call it on the next turn.
    void RefreshPictures();
    // The sleep between Wait replies during a batch (empty: the real 2 s, cut short by Cancel). It runs on
    // the worker thread; tests make it instant.
    void SetWaitFunction(std::function<void(uint32_t ms)> wait) { m_waitFunction = std::move(wait); }
    // The long operations of this page (the batch, reading an instrument) run here, one at a time.
    CWorkerThread& Worker() { return m_worker; }
    // The long work that holds the list now; the controls follow it.
    void SetWork(PageWork work);
    // The controls as the model has them.
    void ApplyControls();

    // The instrument file the list was opened from or saved as (empty for none), and whether the list has
    // changed since: the list's unsaved work, one account for both.
    const std::string& InstrumentPath() const { return m_model.InstrumentPath(); }
    bool IsInstrumentModified() const { return HasUnsavedWork(); }
    // File menu: Open Instrument... replaces the list (asking first when it has unsaved changes), Save
    // Instrument writes the SFZ file it came from (or asks for a name), Save Instrument As... asks.
    void OnOpenInstrument();
    void OnSaveInstrument();
    void OnSaveInstrumentAs();
    // Unsaved work is asked about before `before` ("quitting"): Save, Discard or Cancel. true: go on.
    bool ConfirmUnsavedWork(const QString& before);
    // Reads an .sfz or .sf2 into the list (after the list is emptied when `replace`). A bank with several
    // presets and no `preset` given shows the preset chooser first.
    void OpenInstrumentFile(const std::string& path, bool replace, const std::string& preset = {});
    bool IsOpeningInstrument() const;
    // The last progress of the instrument being read (zone or region n of m), for tests.
    const OperationProgress& InstrumentProgress() const;
    // The instrument file changed (its unsaved state: unsavedWorkChanged).
    Q_SIGNAL void instrumentChanged();
    // Undo and redo of the list's steps (Ctrl+Z, Ctrl+Shift+Z); the main window puts them in its Edit menu.
    QAction* UndoAction() const { return m_actUndo; }
    QAction* RedoAction() const { return m_actRedo; }
    const CListHistory& History() const { return m_model.History(); }
    void OnUndo();
    void OnRedo();

    // The list holds changes that would be lost (see CTransferPageModel::HasUnsavedWork).
    bool HasUnsavedWork() const { return m_model.HasUnsavedWork(); }
    QString UnsavedWorkText() const { return QString::fromStdString(m_model.UnsavedWorkText()); }
    void MarkSaved() { m_model.MarkSaved(); }
    int EditedCount() const { return m_model.EditedCount(); }

    // Commands of the page's buttons.
    void OnTransfer();
    void OnCancelTransfer();
    void OnOpenFiles();
    void OnOpenFolder();
    void OnRenumber();
    void OnResetAll();
    void OnSortSamples();
    void OnEraseNr();
    void OnEraseInvalid();
    void OnEraseAll();
    void OnAutoTune();
    void OnAutoMap();

    // ISampleListSink
    void AddFiles(const std::vector<std::string>& paths) override;
    void OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) override;
    void OnItemSelected(int row) override;
    void OnPlayKey(int row) override;
    void OnAutoTuneKey(int row) override;
    int OnEraseKey(int row, int column) override;

    // ISampleListView
    void DeleteAllRows() override;
    int InsertRow(int row, const std::string& cell0) override;
    bool SetCell(int row, int column, const std::string& text) override;
    void HideHints() override;
    void SetCellTip(int row, int column, const std::string& text) override;
    void ShowCounts(const ListCounts& counts) override;
    void ShowEraseRow(int row) override;
    void ShowKeyHint(KeyHint hint) override;

    // What the running batch reports, on the window's thread.
    void ShowTransferState(TransferState state);
    void ShowTransferProgress(const TransferProgress& progress);
    void ShowSamplerBusy();
    void ShowMessage(const std::string& text);

  signals:
    // The batch is over; the page is enabled again.
    void transferFinished();
    // HasUnsavedWork() may have changed (a step, Undo, Redo, MarkSaved).
    void unsavedWorkChanged();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Ends an edit in the table, then runs a step of the model.
    void Step(const std::function<void()>& step);
    void UpdateUndoActions();
    void setupUi();
    QHBoxLayout* setupTopRow();
    void setupStatusLine();
    void setupColumns();
    void setupTabOrder();
    void setupConnections();
    void setupUndo();
    void InitPage();
    void SchedulePictures();
    // The list's current row changed (click, keyboard, a bar of the keymap).
    void OnCurrentRowChanged(int row);
    void SelectRow(int row);
    void UpdatePlayhead();
    void ClearWaitStatus();
    bool EnsureBatch();
    void StartBatch(int32_t start);
    // Transfer with the sampler on MIDI: the batch by the Sample Dump Standard, after a confirmation that
    // says how long it takes at MIDI speed.
    void OnTransferByMidi();
    void StartSdsBatch(const MidiSamplerChoice& sampler, int32_t first);
    // What the SDS batch ending now says per sample, added to the end of the batch; empty for none.
    QString TakeSdsReport(bool& unconfirmed);
    void OnBatchEnded(const BatchResult& result);
    // The identified SCSI sampler's short name ("A4000"), or empty.
    std::string SamplerShortName() const;
    // What the key-range step after this batch needs, taken on the window's thread; null: no step.
    std::shared_ptr<RangeStepRequest> RangeRequest() const;
    // On the worker after the batch: the step, its result reported to the window's thread.
    void RunRangeStep(const RangeStepRequest& request, const BatchResult& batch);
    // The step's report, added to what the end of the batch shows.
    QString TakeRangeReport(bool& failed);
    void OnNotVerified();
    // Audio files of an intake: converted first where needed, then into the list.
    void AddWaveFiles(const std::vector<std::string>& paths);
    // After a conversion: the files go into the list, and what could not be converted is told.
    void AddConvertedFiles(const std::vector<std::string>& paths, bool cancelled);
    void ShowConversionProblems();

    CKestrovaApp* m_pApp;
    std::shared_ptr<ISoundPlayer> m_pPlayer;
    CTransferPageModel m_model;
    CFileIntake m_fileIntake;
    std::unique_ptr<CBatchTransfer> m_pBatch;
    std::unique_ptr<ITransferObserver> m_pObserver; // hands the batch's reports to this thread
    CWorkerThread m_worker;
    std::unique_ptr<CScsiWaitHooks> m_waitHooks; // the running batch's Wait sleep in its port
    std::string m_pendingMessage; // shown when the batch is over, with the note where it continues
    std::optional<RangeStepResult> m_rangeStep;
    bool m_bRangeReportPending = false; // m_rangeStep is of the batch ending now
    std::vector<SdsSampleSent> m_sdsSent; // of the SDS batch running or ending now
    QString m_strSdsWhere;                // the sampler and port it goes to
    bool m_bSdsReportPending = false;
    std::function<void(uint32_t ms)> m_waitFunction;
    CConversionIntake* m_pConversion = nullptr;
    CInstrumentFileActions* m_pInstrument = nullptr;
    bool m_bPicturesPending = false;
    bool m_bPicturesStale = false;
    QElapsedTimer m_batchClock;
    bool m_bWaitShown = false;
    std::list<SampleEntry> m_tuneBefore; // the list when the Auto Tune dialog opened
    QAction* m_actUndo = nullptr;
    QAction* m_actRedo = nullptr;

    // The views, by their object names.
    QPushButton* m_btnOpenFiles = nullptr;  // btnOpenFiles
    QPushButton* m_btnOpenFolder = nullptr; // btnOpenFolder
    QLabel* m_ctlKeyHint = nullptr;         // ctlKeyHint
    QPushButton* m_btnAutoMap = nullptr;    // btnAutoMap
    QPushButton* m_btnAutoTune = nullptr;   // btnAutoTune
    CSampleListCtrl* m_listSamples = nullptr;
    QSplitter* m_splitter = nullptr;
    CKeymapView* m_keymap = nullptr;
    CWaveformView* m_waveform = nullptr;
    CRootNoteGroup* m_grpAllocate = nullptr;
    CSortGroup* m_grpSort = nullptr;
    CEraseGroup* m_grpErase = nullptr;
    CSendGroup* m_grpSend = nullptr;
    QLabel* m_ctlStatus = nullptr;
};
