#pragma once

#include <QDialog>

#include "pitch/AutoTune.h"

class CSampleList;
class QLabel;
class QProgressBar;
class QPushButton;

// "Auto - Tune all Samples": detects the pitch of every valid sample of the list with a progress bar.
// Accepted when a run has been made (the page then rebuilds the rows), rejected when closed before.
class CAutoTuneDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAutoTuneDialog(CSampleList& list, QWidget* parent = nullptr);

    int ValidCount() const { return m_nValidCount; }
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
    bool m_bRunning = false;
    bool m_bCancelRequested = false;
    AutoTuneSummary m_summary;
    QProgressBar* m_ctlProgress = nullptr;
    QLabel* m_ctlWarning = nullptr;
    QPushButton* m_btnTuneAll = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
