#pragma once

#include <vector>

#include <QWidget>

#include "samples/ISampleListView.h"

class CKestrovaApp;
class CTransferNumbering;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
struct TransferProgress;

// Where the samples go, the Transfer button, and in its place while a batch runs: the packet and total
// bars with their labels, and Cancel.
class CSendGroup : public QWidget {
    Q_OBJECT
  public:
    explicit CSendGroup(CKestrovaApp* app, QWidget* parent = nullptr);

    CTransferNumbering* Numbering() const { return m_pNumbering; }
    void ShowCounts(const ListCounts& counts);
    void EnableTransfer(bool enabled);
    // tools: where the samples go may be chosen.
    void Enable(bool tools);
    // The bars and Cancel instead of Transfer (Cancel takes the focus).
    void ShowProgressControls(bool shown);
    bool ShowsTransfer() const;
    // The batch sends: the bars instead of Transfer, the total one turning until the first progress.
    void ShowSending();
    // The first free number is looked up: the bars turn while it runs.
    void ShowLookingForLastSample();
    // After the batch: the key ranges are set and read back, the bars turn.
    void ShowSettingRanges();
    void ShowProgress(const TransferProgress& progress);
    void ShowSamplerBusy();
    // "Set key ranges": enabled as the page says; why not (or how the last step went) beside it.
    bool SetRangesChecked() const;
    // enabled: the page's tools may be used now; possible: the step can be done at all.
    void EnableSetRanges(bool enabled, bool possible);
    void ShowRangesNote(const QString& text);
    // In the page's Tab order: the numbering's controls, Set key ranges, Transfer, Cancel.
    std::vector<QWidget*> FocusChain() const;

  signals:
    void transferClicked();
    void cancelClicked();

  private:
    void setupUi();

    CKestrovaApp* m_pApp;
    CTransferNumbering* m_pNumbering = nullptr;
    QPushButton* m_btnTransfer = nullptr;
    QCheckBox* m_chkSetRanges = nullptr;
    QLabel* m_ctlRangesNote = nullptr;
    QProgressBar* m_ctlPacketProgress = nullptr;
    QProgressBar* m_ctlTotalProgress = nullptr;
    QLabel* m_ctlPacketLabel = nullptr;
    QLabel* m_ctlTotalLabel = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
