#include "ui/pages/transfer/CTransferNumbering.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "detect/CSamplerSearch.h"
#include "memory/SamplerMemoryList.h"
#include "scsi/CScsiPort.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/CWaitSleepOnWorker.h"
#include "ui/app/MessageBoxes.h"

#include "ui/app/SamplerResultText.h"

CTransferNumbering::CTransferNumbering(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setObjectName("transferNumbering");
    auto* label = new QLabel("Send as:", this);
    m_comboMode = new QComboBox(this);
    m_comboMode->setObjectName("comboTransferNumbering");
    m_comboMode->addItems(
        {"numbers 1, 2, 3 ... (replacing what is there)", "numbers from", "numbers after the last sample"});
    m_spinStart = new QSpinBox(this);
    m_spinStart->setObjectName("spinTransferStart");
    m_spinStart->setRange(1, 0xFFFFFF);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_comboMode);
    layout->addWidget(m_spinStart);
    layout->addStretch(1);
    label->setBuddy(m_comboMode);
    connect(m_comboMode, &QComboBox::currentIndexChanged, this, &CTransferNumbering::UpdateControls);
    UpdateControls();
}

CTransferNumbering::~CTransferNumbering() {
    m_worker.CancelAndWait();
}

CTransferNumbering::Mode CTransferNumbering::CurrentMode() const {
    return Mode(m_comboMode->currentIndex());
}

void CTransferNumbering::SetMode(Mode mode) {
    m_comboMode->setCurrentIndex(int(mode));
}

void CTransferNumbering::SetStartNumber(int number) {
    m_spinStart->setValue(number);
}

bool CTransferNumbering::IsResolving() const {
    return m_worker.IsRunning();
}

void CTransferNumbering::UpdateControls() {
    m_spinStart->setVisible(CurrentMode() == StartAt);
}

void CTransferNumbering::Resolve(std::function<void(int32_t)> then, std::function<void()> failed) {
    if (CurrentMode() == ListNumbers) return then(0);
    if (CurrentMode() == StartAt) return then(m_spinStart->value());
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (port == nullptr || search == nullptr || IsResolving()) return failed();
    auto list = std::make_shared<MemoryListResult>();
    m_worker.Run(
        [this, port, search, list] {
            const CancelToken& cancel = m_worker.Cancel();
            CWaitSleepOnWorker sleep(*port, cancel, [this] {
                m_worker.Report([this] { emit lookupStatus("Sampler busy (Wait), asking again ..."); });
            });
            *list = ListSamplerMemory(
                *port, *search,
                [this](const OperationProgress& p) {
                    m_worker.ReportProgress(p, [this](const OperationProgress& q) {
                        emit lookupStatus(
                            QString("Looking for the last sample: %1 numbers asked, %2 samples found")
                                .arg(q.packet)
                                .arg(q.item));
                    });
                },
                cancel);
        },
        [this, list, then = std::move(then), failed = std::move(failed)] {
            if (list->result.outcome == SamplerOutcome::Cancelled) {
                emit lookupStatus("Cancelled: nothing was sent.");
                failed();
                return;
            }
            if (!list->result.Completed()) {
                m_pApp->MessageBox().Show(
                    this, QMessageBox::Warning,
                    "Nothing was sent: what the sampler holds could not be read, so the "
                    "first free number is not known.\n" +
                        MemoryResultText(list->result));
                failed();
                return;
            }
            then(list->samples.empty() ? 1 : int32_t(list->samples.back().number) + 1);
        });
}

void CTransferNumbering::Cancel() {
    if (IsResolving()) m_worker.Cancel().Cancel();
}
