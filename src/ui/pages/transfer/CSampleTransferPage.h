#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "instrument/InstrumentRegion.h"
#include "samples/CListHistory.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListSink.h"
#include "samples/ISampleListView.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/ITransferObserver.h"
#include "ui/app/CWorkerThread.h"
#include "ui/pages/transfer/FileIntake.h"

class CConversionIntake;
class CKestrovaApp;
class CKeymapView;
class CScsiPort;
class CScsiWaitHooks;
class CPreferencesPage;
class CWaveformView;
class QSplitter;
class CSampleListCtrl;
class CSpinButtonCtrl;
class CTransferNumbering;
class CValueEdit;
class ISoundPlayer;
class QAction;
class QGroupBox;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QRadioButton;

// The "Sample Transfer" page: the sample list, file intake, the list tools and the batch transfer.
// It only shows what the core computes: the list's texts and counts come from CSampleList, the
// batch from CBatchTransfer, which runs on the page's worker thread and reports back as queued calls.
class CSampleTransferPage : public QWidget, public ISampleListSink, public ISampleListView {
    Q_OBJECT
  public:
    explicit CSampleTransferPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CSampleTransferPage() override;

    CKestrovaApp* GetApp() const { return m_pApp; }
    void SetPreferencesPage(CPreferencesPage* page) { m_pPreferencesPage = page; }
    CSampleList& SampleList() { return m_sampleList; }
    CSampleListCtrl* ListCtrl() const { return m_listSamples; }
    CTransferNumbering* Numbering() const { return m_pNumbering; }
    CFileIntake& FileIntake() { return m_fileIntake; }
    void SetFileChooser(std::shared_ptr<IFileChooser> chooser) {
        m_fileIntake.SetChooser(std::move(chooser));
    }
    // The batch of the last Transfer press, or null before the first one. Read it only while no batch runs.
    CBatchTransfer* Batch() const { return m_pBatch.get(); }
    bool IsTransferRunning() const { return m_worker.IsRunning(); }
    // Files the sampler cannot take are converted here on the way in.
    CConversionIntake* Conversion() const { return m_pConversion; }
    CKeymapView* Keymap() const { return m_keymap; }
    CWaveformView* Waveform() const { return m_waveform; }
    // The line under the transfer controls that says what just happened.
    void SetStatus(const QString& text);
    QString Status() const;
    // Redraws the keymap and the waveform from the list; changes of the list call it on the next turn.
    void RefreshPictures();
    // The sleep between Wait replies during a batch (empty: the real 2 s, cut short by Cancel). It runs on
    // the worker thread; tests make it instant.
    void SetWaitFunction(std::function<void(uint32_t ms)> wait) { m_waitFunction = std::move(wait); }
    // The long operations of this page (the batch, auto-tune) run here, one at a time.
    CWorkerThread& Worker() { return m_worker; }

    // The instrument file the list was opened from or saved as (empty for none), and whether the list has
    // changed since: the list's unsaved work, one account for both.
    const std::string& InstrumentPath() const { return m_strInstrumentPath; }
    bool IsInstrumentModified() const { return HasUnsavedWork(); }
    // File menu: Open Instrument... replaces the list (asking first when it has unsaved changes), Save
    // Instrument writes the SFZ file it came from (or asks for a name), Save Instrument As... asks.
    void OnOpenInstrument();
    void OnSaveInstrument();
    void OnSaveInstrumentAs();
    // Reads an .sfz or .sf2 into the list (after the list is emptied when `replace`). A bank with several
    // presets and no `preset` given shows the preset chooser first.
    // The file is read on the worker with a progress dialog and Cancel; the list changes only afterwards.
    void OpenInstrumentFile(const std::string& path, bool replace, const std::string& preset = {});
    bool IsOpeningInstrument() const;
    // The last progress of the instrument being read (zone or region n of m), for tests.
    const OperationProgress& InstrumentProgress() const { return m_instrumentProgress; }
    // The instrument file changed (its unsaved state: unsavedWorkChanged).
    Q_SIGNAL void instrumentChanged();
    // Undo and redo of the list's steps (Ctrl+Z, Ctrl+Shift+Z); the main window puts them in its Edit menu.
    QAction* UndoAction() const { return m_actUndo; }
    QAction* RedoAction() const { return m_actRedo; }
    const CListHistory& History() const { return m_history; }
    void OnUndo();
    void OnRedo();

    // The list holds entries that changed since they were last saved (or since they came in when never
    // saved). Quitting and anything else that would throw them away asks first, naming what would go.
    bool HasUnsavedWork() const;
    // "5 samples in the list, 2 of them edited (names, keys or tuning)".
    QString UnsavedWorkText() const;
    // The list as it is now has been saved.
    void MarkSaved();
    int EditedCount() const;

    // Commands of the page's buttons.
    void OnTransfer();
    void OnCancelTransfer();
    void OnOpenFiles();
    void OnOpenFolder();
    void OnRenumber();
    void OnResetAll();
    void OnWhiteKeys();
    void OnStepMode();
    void OnSortByName();
    void OnSortByRoot();
    void OnSortInvalidReverse();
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
    void cancelRequested();
    // HasUnsavedWork() may have changed (a step, Undo, Redo, MarkSaved).
    void unsavedWorkChanged();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Runs `change` as one step of the undo history named `step`, then says `status` (or the step)
    // on the status line. A change that leaves the list as it was is not kept.
    void ChangeList(const QString& step, const std::function<void()>& change,
                    const QString& status = QString());
    void KeepStep(const std::list<SampleEntry>& before, const QString& step);
    void UpdateUndoActions();
    bool ListLocked() const;
    // Puts '&' before the shortcut letter of a caption made by the list ("Erase Nr: 3").
    void SetCaption(QPushButton* button, const std::string& caption);
    void setupShortcuts();
    void setupUi();
    void setupColumns();
    void setupTabOrder();
    void SchedulePictures();
    // The list's current row changed (click, keyboard, a bar of the keymap).
    void OnCurrentRowChanged(int row);
    void SelectRow(int row);
    void UpdatePlayhead();
    void ClearWaitStatus();
    // The text of a finished, cancelled or failed batch for the status line.
    QString BatchStatus(const BatchResult& result) const;
    void setupConnections();
    void InitPage();
    // EN_CHANGE of the three note fields.
    void OnStartNoteChanged();
    void OnResetNoteChanged();
    void OnStepChanged();
    void StepField(CValueEdit* edit, int delta);
    void ApplySortRadios(int key);
    bool EnsureBatch();
    void ShowProgressControls(bool shown);
    void EnableControls(bool enable);
    void OnBatchEnded(const BatchResult& result);
    void OnNotVerified();
    // Audio files of an intake: converted first where needed, then into the list.
    void AddWaveFiles(const std::vector<std::string>& paths);
    // Into the list, naming on the status line what could not be read.
    void AddReadFiles(const std::vector<std::string>& paths);
    // After a conversion: the files go into the list, and what could not be converted is told.
    void AddConvertedFiles(const std::vector<std::string>& paths, bool cancelled);
    void ShowConversionProblems();
    // The list now belongs to `path` ("" for none); `saved`: it is as that file holds it.
    void SetInstrument(const std::string& path, bool saved);
    bool SaveInstrumentTo(const std::string& path);
    // After the samples were converted: the regions go into the list.
    void AddInstrumentContent(const InstrumentContent& content, const std::string& path, bool replace,
                              const std::list<SampleEntry>& before);
    // The instrument was read on the worker: the layer question, then the conversion, then the list.
    void ShowInstrumentProgress(const OperationProgress& progress);
    void OnInstrumentRead(InstrumentContent content, const std::string& path, bool replace);
    void TakeInInstrument(const InstrumentContent& content, const std::string& path, bool replace);

    CKestrovaApp* m_pApp;
    CPreferencesPage* m_pPreferencesPage = nullptr;
    std::shared_ptr<ISoundPlayer> m_pPlayer;
    CSampleList m_sampleList;
    CFileIntake m_fileIntake;
    std::unique_ptr<CBatchTransfer> m_pBatch;
    std::unique_ptr<ITransferObserver> m_pObserver; // hands the batch's reports to this thread
    CWorkerThread m_worker;
    std::unique_ptr<CScsiWaitHooks> m_waitHooks; // the running batch's Wait sleep in its port
    std::string m_pendingMessage; // shown when the batch is over, with the note where it continues
    bool m_bInitDone = false;
    std::function<void(uint32_t ms)> m_waitFunction;
    CConversionIntake* m_pConversion = nullptr;
    bool m_bPicturesPending = false;
    bool m_bPicturesStale = false;
    int m_nBatchTotal = 0; // entries when the batch started
    std::string m_strBatchModel;
    QString m_strBatchAddress; // adapter:target:lun
    QElapsedTimer m_batchClock;
    bool m_bWaitShown = false;
    std::string m_strInstrumentPath;
    QPointer<QProgressDialog> m_pInstrumentDialog; // while an instrument is read
    OperationProgress m_instrumentProgress;
    CListHistory m_history;
    std::list<SampleEntry> m_batchBefore; // the list when the batch started, for "Undo Transfer"
    std::list<SampleEntry> m_tuneBefore;  // the list when the Auto Tune dialog opened
    int m_nRevision = 0;                  // counts the changes of the list
    int m_nSavedRevision = 0;             // m_nRevision when the list was last saved
    QAction* m_actUndo = nullptr;
    QAction* m_actRedo = nullptr;

    // Controls, named as in the page's dialog.
    QPushButton* m_btnOpenFiles = nullptr;      // 1001
    QPushButton* m_btnOpenFolder = nullptr;     // 1002
    QLabel* m_ctlKeyHint = nullptr;             // 1047
    QPushButton* m_btnAutoMap = nullptr;        // 1051
    QPushButton* m_btnAutoTune = nullptr;       // 1048
    CSampleListCtrl* m_listSamples = nullptr;   // 1034
    QGroupBox* m_grpAllocate = nullptr;         // 1041
    QPushButton* m_btnRenumber = nullptr;       // 1037
    QPushButton* m_btnResetAll = nullptr;       // 1042
    CValueEdit* m_editStartNote = nullptr;      // 1028
    CValueEdit* m_editStep = nullptr;           // 1015
    CValueEdit* m_editResetNote = nullptr;      // 1014
    CSpinButtonCtrl* m_spinStartNote = nullptr; // 1029
    CSpinButtonCtrl* m_spinStep = nullptr;      // 1030
    CSpinButtonCtrl* m_spinResetNote = nullptr; // 1031
    QRadioButton* m_radWhiteKeys = nullptr;     // 1032
    QRadioButton* m_radStep = nullptr;          // 1033
    QGroupBox* m_grpSort = nullptr;             // 1043
    QPushButton* m_btnSort = nullptr;           // 1038
    QRadioButton* m_radSortName = nullptr;      // 1039
    QRadioButton* m_radSortRoot = nullptr;      // 1040
    QRadioButton* m_radSortInvalid = nullptr;   // 1049
    QGroupBox* m_grpErase = nullptr;            // 1044
    QPushButton* m_btnEraseRow = nullptr;       // 1045
    QPushButton* m_btnEraseInvalid = nullptr;   // 1050
    QPushButton* m_btnEraseAll = nullptr;       // 1046
    QPushButton* m_btnTransfer = nullptr;       // 1022
    CTransferNumbering* m_pNumbering = nullptr;
    QProgressBar* m_ctlPacketProgress = nullptr; // 1024
    QProgressBar* m_ctlTotalProgress = nullptr;  // 1025
    QLabel* m_ctlPacketLabel = nullptr;          // 1026
    QLabel* m_ctlTotalLabel = nullptr;           // 1027
    QPushButton* m_btnCancel = nullptr;          // 1016
    QSplitter* m_splitter = nullptr;
    CKeymapView* m_keymap = nullptr;
    CWaveformView* m_waveform = nullptr;
    QLabel* m_ctlStatus = nullptr;
};
