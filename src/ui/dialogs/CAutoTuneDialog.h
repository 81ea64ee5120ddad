#pragma once

#include <memory>

#include <QDialog>

#include "pitch/AutoTune.h"
#include "ui/app/CWorkerThread.h"

class CSampleList;
class QCheckBox;
class QLabel;
class QRadioButton;
class QProgressBar;
class QPushButton;

// "Auto - Tune all Samples": detects the pitch of the valid samples of the list with a progress bar;
// all of them, or only those whose root key nobody chose (the default when some have one).
// Accepted when a run has been made (the page then rebuilds the rows), rejected when closed before.
// The run goes on a worker thread; the bar and Cancel work meanwhile.
class CAutoTuneDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CAutoTuneDialog(CSampleList& list, QWidget* parent = nullptr);

    int ValidCount() const { return m_nValidCount; }
    // Valid samples whose root key was not read from the file or chosen by the user.
    int UnchosenCount() const { return m_nUnchosenCount; }
    AutoTuneChoice Choice() const;
    QRadioButton* AllButton() const { return m_radAll; }
    QRadioButton* UnchosenButton() const { return m_radUnchosen; }
    QCheckBox* ResetRangesBox() const { return m_chkResetRanges; }
    bool IsRunning() const { return m_bRunning; }
    QPushButton* TuneAllButton() const { return m_btnTuneAll; }
    // What the last run did.
    const AutoTuneSummary& Summary() const { return m_summary; }

    void OnTuneAll();

  public slots:
    void reject() override;

  private:
    CSampleList& m_sampleList;
    int m_nValidCount = 0;
    int m_nUnchosenCount = 0;
    void UpdateTuneButton();
    bool m_bRunning = false;
    AutoTuneSummary m_summary; // written by the run, read once it has ended
    // The run works on a copy: the page may still read its list (pictures, tips) while it goes.
    std::unique_ptr<CSampleList> m_pWork;
    CWorkerThread m_worker;
    QProgressBar* m_ctlProgress = nullptr;
    QLabel* m_ctlWarning = nullptr;
    QPushButton* m_btnTuneAll = nullptr;
    QRadioButton* m_radAll = nullptr;
    QRadioButton* m_radUnchosen = nullptr;
    QCheckBox* m_chkResetRanges = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
