#include "ui/pages/transfer/CTransferNumbering.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "detect/CSamplerSearch.h"
#include "memory/ReplacedSamples.h"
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
    // The order must match the values of Mode, since the index is cast straight to it and back.
    m_comboMode->addItems(
        {"numbers 1, 2, 3 ... (replacing what is there)", "numbers from", "numbers after the last sample"});
    m_spinStart = new QSpinBox(this);
    m_spinStart->setObjectName("spinTransferStart");
    // Starts at 1 because 0 already means "the list's own numbers" in Resolve.
    m_spinStart->setRange(1, 0xFFFFFF);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_comboMode);
    layout->addWidget(m_spinStart);
    layout->addStretch(1);
    label->setBuddy(m_comboMode);
    connect(m_comboMode, &QComboBox::currentIndexChanged, this, &CTransferNumbering::UpdateControls);
    // Index 0 was selected before the signal was connected, so the first update has to be called
    // by hand.
    UpdateControls();
}

// The job uses this object, so it must have ended before the members and child widgets go.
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

int CTransferNumbering::StartNumber() const {
    return m_spinStart->value();
}

bool CTransferNumbering::IsResolving() const {
    return m_worker.IsRunning();
}

void CTransferNumbering::UpdateControls() {
    m_spinStart->setVisible(CurrentMode() == StartAt);
}

void CTransferNumbering::Resolve(int32_t listFirst, int count, std::function<void(int32_t)> then,
                                 std::function<void()> failed) {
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
                        emit lookupStatus(QString("Reading what the sampler holds: %1 numbers asked, %2 "
                                                  "samples found")
                                              .arg(q.packet)
                                              .arg(q.item));
                    });
                },
                cancel);
        },
        [this, list, listFirst, count, then = std::move(then), failed = std::move(failed)] {
            if (list->result.outcome == SamplerOutcome::Cancelled) {
                emit lookupStatus("Cancelled: nothing was sent.");
                failed();
                return;
            }
            if (!list->result.Completed()) {
                m_pApp->MessageBox().Show(
                    this, QMessageBox::Warning,
                    "Nothing was sent: what the sampler holds could not be read, so it is "
                    "not known which numbers are free.\n" +
                        MemoryResultText(list->result));
                failed();
                return;
            }
            Decide(list->samples, listFirst, count, then, failed);
        });
}

void CTransferNumbering::Decide(const std::vector<SmdiSampleHeader>& held, int32_t listFirst, int count,
                                const std::function<void(int32_t)>& then,
                                const std::function<void()>& failed) {
    const int32_t afterLast = held.empty() ? 1 : int32_t(held.back().number) + 1;
    if (CurrentMode() == AfterLast) return then(afterLast);
    const int32_t start = CurrentMode() == StartAt ? m_spinStart->value() : 0;
    const std::vector<SmdiSampleHeader> replaced =
        SamplesReplaced(held, start > 0 ? start : listFirst, count);
    if (replaced.empty()) return then(start);
    switch (m_pApp->MessageBox().Ask(
        this, QMessageBox::Question, ReplaceQuestion(replaced),
        QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save,
        {{QMessageBox::Yes, "Replace"}, {QMessageBox::Save, "Send after the last sample"}})) {
    case QMessageBox::Yes:
        return then(start);
    case QMessageBox::Save:
        return then(afterLast);
    default:
        emit lookupStatus("Cancelled: nothing was sent.");
        return failed();
    }
}

QString ReplaceQuestion(const std::vector<SmdiSampleHeader>& replaced) {
    // "1 and 2", "1, 3 and 5", "1\u201313" for a run of more than two.
    QStringList numbers;
    bool run = replaced.size() > 2;
    for (size_t i = 1; i < replaced.size(); ++i)
        run = run && replaced[i].number == replaced[i - 1].number + 1;
    if (run) {
        numbers << QString("%1\u2013%2").arg(replaced.front().number).arg(replaced.back().number);
    } else {
        for (const SmdiSampleHeader& s : replaced)
            numbers << QString::number(s.number);
    }
    const QString which = numbers.size() == 1 ? numbers.front()
                                              : QStringList(numbers.mid(0, numbers.size() - 1)).join(", ") +
                                                    " and " + numbers.back();
    QStringList names;
    constexpr size_t kNamed = 6;
    for (size_t i = 0; i < replaced.size() && i < kNamed; ++i)
        names << QString::fromLatin1(replaced[i].name.data(), qsizetype(replaced[i].name.size()));
    if (replaced.size() > kNamed) names << QString("and %1 more").arg(replaced.size() - kNamed);
    return QString("%1 %2 on the sampler (%3) will be replaced.")
        .arg(replaced.size() == 1 && !run ? "Sample" : "Samples", which, names.join(", "));
}

void CTransferNumbering::Cancel() {
    // The first Cancel fetches the token, the second sets it. This does not wait; failed follows
    // from the completion.
    if (IsResolving()) m_worker.Cancel().Cancel();
}
