#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "smdi/SmdiReplies.h"
#include "ui/app/CWorkerThread.h"

class CKestrovaApp;
class CMemoryTable;
class IFileChooser;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTableWidgetItem;
class QTemporaryDir;
struct SamplerResult;
struct SdsReceiveResult;
struct OperationProgress;

// The "Sampler Memory" page: what the sampler holds, read with Refresh; Receive (the selected samples or
// all, into a chosen folder, or by dragging rows to a file manager), Delete (after a confirmation naming
// them) and Rename in place. Every operation runs on a worker thread; while one runs, the page's controls
// and the tabs are locked and Cancel is shown. After each change the table is read again, so it shows
// what the sampler holds; when it may not (a read failed, a batch was sent since), it says from when it is.
class CSamplerMemoryPage : public QWidget {
    Q_OBJECT
  public:
    explicit CSamplerMemoryPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CSamplerMemoryPage() override;

    void SetFolderChooser(std::shared_ptr<IFileChooser> chooser) { m_pChooser = std::move(chooser); }
    bool IsBusy() const;
    const std::vector<SmdiSampleHeader>& Samples() const { return m_samples; }
    // What closing the window would break, as a question; empty while nothing runs.
    QString CloseQuestion() const;

    void OnRefresh();
    void OnReceiveSelected();
    void OnReceiveAll();
    void OnDelete();
    void OnCancel();
    // With the sampler on MIDI: the numbers typed, received by SDS dump request into a chosen folder.
    void OnReceiveByMidi();
    // The Sample Transfer page sent samples: the table may no longer be what the sampler holds. It is read
    // again when the page is shown next.
    void OnSamplerChanged();
    // The drag data for the selected rows; receiving them into a folder of our own starts at once, so
    // that they are there (or nearly) when the drop comes. Null when nothing can be received now.
    QMimeData* MakeDragData();
    // A drag that ended without a drop cancels its receive.
    void OnDragEnded(Qt::DropAction action);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    enum class Operation { None, Listing, Receiving, Deleting, Renaming };
    using Job = std::function<std::function<void()>(
        const CancelToken& cancel, const std::function<void(const OperationProgress&)>& progress)>;

    void setupUi();
    void setupConnections();
    QWidget* setupMidiRow();
    // The sampler on MIDI has no listing: the table and the SCSI commands give way to the numbers typed.
    void ShowMidiSide(bool busy);
    // What a receive by SDS brought, in the status line, and what it did not in a message.
    void ShowMidiReceived(const SdsReceiveResult& result, const QString& folder);
    void UpdateControls();
    void FillTable();
    void SetRow(int row, const SmdiSampleHeader& header);
    // A sample the Refresh running now has found.
    void AddFoundRow(const SmdiSampleHeader& header);
    // A new list read from the sampler; the table shows it.
    void TakeList(std::vector<SmdiSampleHeader> samples);
    void MarkStale();
    // After a batch: Refresh, when a sampler is there to ask.
    void ReadAgainIfDue();
    void UpdateAge();
    const SmdiSampleHeader* Find(uint32_t number) const;
    uint32_t NumberOfRow(int row) const;
    std::vector<uint32_t> SelectedNumbers() const;
    void Receive(const std::vector<uint32_t>& numbers);
    void OnNameEdited(QTableWidgetItem* item);
    void OnProgress(const OperationProgress& progress);
    void OnSamplerBusy();
    // Locks the page and the tabs; false (with a message) without a sampler.
    bool Begin(Operation operation, const QString& what);
    // Runs the job on the worker; what it returns runs on the window's thread, then End.
    void Start(Job job);
    void End();
    // The message of a result that did not complete, and the not-verified state when the sampler went.
    void Report(const SamplerResult& result, const QString& done);

    CKestrovaApp* m_pApp;
    std::shared_ptr<IFileChooser> m_pChooser;
    std::vector<SmdiSampleHeader> m_samples;
    bool m_bFilling = false;
    bool m_bListed = false; // a list was read once
    bool m_bStale = false;  // the table may not be what the sampler holds now
    bool m_bReadWhenShown = false;
    QDateTime m_listedAt; // when the table was read
    Operation m_operation = Operation::None;
    int m_nWaits = 0;      // Wait replies since the last progress
    QString m_strProgress; // the last progress in words, kept while the sampler answers Wait
    std::unique_ptr<QTemporaryDir> m_pDragFolder;

    CMemoryTable* m_table = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnReceive = nullptr;
    QPushButton* m_btnReceiveAll = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QCheckBox* m_chkReceiveSfz = nullptr; // a received batch also gets an SFZ instrument
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_age = nullptr;
    QWidget* m_midiRow = nullptr; // shown with the sampler on MIDI
    QLabel* m_midiNote = nullptr;
    QLineEdit* m_editMidiNumbers = nullptr;
    QPushButton* m_btnReceiveMidi = nullptr;
    // Declared last so that it ends first (cancelled and waited for), before anything its job uses.
    CWorkerThread m_worker;
    QPointer<QWidget> m_focusBefore; // had the focus when the operation began
};
