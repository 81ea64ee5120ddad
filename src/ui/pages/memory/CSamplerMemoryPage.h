#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QWidget>

#include "smdi/SmdiReplies.h"

class CKestrovaApp;
class CMemoryWorker;
class IFileChooser;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
struct MemoryResult;
struct OperationProgress;

// The "Sampler Memory" page: what the sampler holds, read with Refresh; Receive (the selected samples or
// all, into a chosen folder), Delete (after a confirmation naming them) and Rename in place. Every
// operation runs on a worker thread; while one runs, the page's controls and the tabs are locked and
// Cancel is shown. After each change the table is read again, so it shows what the sampler holds.
class CSamplerMemoryPage : public QWidget {
    Q_OBJECT
  public:
    explicit CSamplerMemoryPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CSamplerMemoryPage() override;

    void SetFolderChooser(std::shared_ptr<IFileChooser> chooser) { m_pChooser = std::move(chooser); }
    bool IsBusy() const;
    const std::vector<SmdiSampleHeader>& Samples() const { return m_samples; }

    void OnRefresh();
    void OnReceiveSelected();
    void OnReceiveAll();
    void OnDelete();
    void OnCancel();

  signals:
    // An operation ended and the page is enabled again.
    void operationFinished();

  private:
    void setupUi();
    void setupConnections();
    void UpdateControls();
    void FillTable();
    std::vector<uint32_t> SelectedNumbers() const;
    void Receive(const std::vector<uint32_t>& numbers);
    void OnNameEdited(QTableWidgetItem* item);
    void OnProgress(const OperationProgress& progress);
    // Locks the page and the tabs and starts the job; false (with a message) without a sampler.
    bool Begin(const QString& what);
    void End();
    // The message of a result that did not complete, and the not-verified state when the sampler went.
    void Report(const MemoryResult& result, const QString& done);

    CKestrovaApp* m_pApp;
    std::unique_ptr<CMemoryWorker> m_pWorker;
    std::shared_ptr<IFileChooser> m_pChooser;
    std::vector<SmdiSampleHeader> m_samples;
    bool m_bFilling = false;
    bool m_bListed = false;

    QTableWidget* m_table = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnReceive = nullptr;
    QPushButton* m_btnReceiveAll = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
};
