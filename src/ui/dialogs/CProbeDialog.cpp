#include "ui/dialogs/CProbeDialog.h"

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "probe/ProbeReportText.h"
#include "probe/SamplerProbe.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/LinkSettings.h"

CProbeDialog::CProbeDialog(CKestrovaApp* app, CSamplerSearch& search, QWidget* parent)
    : QDialog(parent), m_pApp(app), m_search(search) {
    setObjectName("probeDialog");
    setWindowTitle("Test the sampler");
    auto* layout = new QVBoxLayout(this);
    m_pState = new QLabel(this);
    m_pState->setObjectName("probeState");
    m_pState->setTextFormat(Qt::PlainText);
    m_pState->setWordWrap(true);
    m_pReport = new QPlainTextEdit(this);
    m_pReport->setObjectName("probeReport");
    m_pReport->setReadOnly(true);
    m_pReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pReport->setMinimumSize(640, 360);
    auto* buttons = new QDialogButtonBox(this);
    m_pCopy = buttons->addButton("&Copy the report", QDialogButtonBox::ActionRole);
    m_pCopy->setObjectName("probeCopy");
    m_pCopy->setEnabled(false);
    m_pClose = buttons->addButton(QDialogButtonBox::Cancel);
    m_pClose->setObjectName("probeClose");
    layout->addWidget(m_pState);
    layout->addWidget(m_pReport, 1);
    layout->addWidget(buttons);
    connect(m_pCopy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_pReport->toPlainText()); });
    connect(m_pClose, &QPushButton::clicked, this, &CProbeDialog::reject);
}

CProbeDialog::~CProbeDialog() {
    m_worker.CancelAndWait();
}

void CProbeDialog::Start() {
    m_pState->setText("Testing the sampler (nothing on it changes) ...");
    auto report = std::make_shared<ProbeReport>();
    const CancelToken& cancel = m_worker.Cancel();
    m_worker.Run(
        [this, report, &cancel] {
            *report = RunSamplerProbe(
                *m_pApp, m_search, ProbeOptions{}, std::string(),
                [this](const std::string& step) {
                    m_worker.Report(
                        [this, text = QString::fromStdString(step)] { m_pState->setText(text + " ..."); });
                },
                cancel);
        },
        [this, report] {
            const std::string program = std::string("Kestrova ") + kVersionText;
            OnDone(QString::fromStdString(ProbeReportText(*report, program)),
                   report->end == ProbeEnd::Completed);
            if (report->end != ProbeEnd::Completed && !report->message.empty())
                m_pState->setText("The test did not complete: " + QString::fromStdString(report->message));
        });
}

void CProbeDialog::OnDone(const QString& report, bool completed) {
    m_pReport->setPlainText(report);
    m_pCopy->setEnabled(true);
    m_pClose->setText("Close");
    m_pState->setText(
        completed ? "Done. Attach this report to a bug report (Copy the report, or Bug Report > Send)."
                  : "The test was stopped.");
    m_pApp->SetLastProbeReport(report);
}

void CProbeDialog::reject() {
    // Cancel stops the probe at its next exchange; the dialog closes once it has.
    if (m_worker.IsRunning()) {
        m_worker.Cancel().Cancel();
        m_pState->setText("Stopping ...");
        connect(&m_worker, &CWorkerThread::finished, this, &QDialog::reject, Qt::SingleShotConnection);
        return;
    }
    QDialog::reject();
}
