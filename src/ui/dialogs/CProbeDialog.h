#pragma once

#include <QDialog>

#include "ui/app/CWorkerThread.h"

class CKestrovaApp;
class CSamplerSearch;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Test the sampler": the probe, read-only, on a worker thread, and its report to copy into a bug report.
// The report is kept by the application, so that the Bug Report dialog can offer it.
class CProbeDialog : public QDialog {
    Q_OBJECT
  public:
    CProbeDialog(CKestrovaApp* app, CSamplerSearch& search, QWidget* parent = nullptr);
    ~CProbeDialog() override;

    // Starts the probe; the report replaces the progress line when it is done.
    void Start();
    bool IsRunning() const { return m_worker.IsRunning(); }

  protected:
    void reject() override;

  private:
    void OnDone(const QString& report, bool completed);

    CKestrovaApp* m_pApp;
    CSamplerSearch& m_search;
    CWorkerThread m_worker;
    QLabel* m_pState = nullptr;
    QPlainTextEdit* m_pReport = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pClose = nullptr;
};
