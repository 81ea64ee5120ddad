#include "ui/pages/transfer/CTransferNumbering.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "detect/CSamplerSearch.h"
#include "memory/SamplerMemoryList.h"
#include "scsi/CScsiPort.h"
#include "scsi/ScsiWaitHooks.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/memory/CMemoryWorker.h"

CTransferNumbering::CTransferNumbering(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_pWorker(std::make_unique<CMemoryWorker>()) {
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

CTransferNumbering::~CTransferNumbering() = default;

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
    return m_pWorker->IsRunning();
}

void CTransferNumbering::UpdateControls() {
    m_spinStart->setVisible(CurrentMode() == StartAt);
}

void CTransferNumbering::Resolve(const std::function<void(int32_t)>& then,
                                 const std::function<void()>& failed) {
    if (CurrentMode() == ListNumbers) return then(0);
    if (CurrentMode() == StartAt) return then(m_spinStart->value());
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (port == nullptr || search == nullptr || IsResolving()) return failed();
    m_pWorker->Start([this, port, search, then, failed](const CancelToken& cancel, const MemoryProgress&) {
        auto list = std::make_shared<MemoryListResult>();
        {
            CScsiWaitHooks plain(*port);
            plain.SetSleep(nullptr); // a plain sleep on this thread
            *list = ListSamplerMemory(*port, *search, {}, cancel);
        }
        return std::function<void()>([this, list, then, failed] {
            if (!list->result.Completed()) {
                m_pApp->MessageBox().Show(
                    this, QMessageBox::Warning,
                    QString::fromStdString(
                        "Nothing was sent: what the sampler holds could not be read, so the "
                        "first free number is not known.\n" +
                        list->result.message));
                failed();
                return;
            }
            then(list->samples.empty() ? 1 : int32_t(list->samples.back().number) + 1);
        });
    });
}
