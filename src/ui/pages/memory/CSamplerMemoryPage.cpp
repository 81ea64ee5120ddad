#include "ui/pages/memory/CSamplerMemoryPage.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include "detect/CSamplerSearch.h"
#include "samples/NoteNames.h"
#include "scsi/CScsiPort.h"
#include "memory/CReceivedWaveFile.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "memory/SamplerMemoryList.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/pages/memory/CMemoryWorker.h"
#include "ui/pages/transfer/FileIntake.h"
#include "ui/app/MessageBoxes.h"

#include "ui/pages/memory/MemoryResultText.h"

namespace {

enum Column { ColNumber, ColName, ColLength, ColRate, ColChannels, ColLoop, ColRoot, ColCount };
const char* const kFolderKey = "SamplerMemory/ReceiveFolder";

QString Name(const std::string& name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QTableWidgetItem* Cell(const QString& text, bool editable = false, Qt::Alignment align = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                   (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

// The port sleeps between Wait replies on the worker's thread; Cancel ends the sleep.
class CWaitSleepOnWorker {
  public:
    CWaitSleepOnWorker(CScsiPort& port, const CancelToken& cancel) : m_port(port), m_saved(port.m_waitSleep) {
        port.m_waitSleep = [&cancel](uint32_t ms) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!cancel.IsCancelled() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    }
    ~CWaitSleepOnWorker() { m_port.m_waitSleep = m_saved; }

  private:
    CScsiPort& m_port;
    std::function<void(uint32_t)> m_saved;
};

} // namespace

CSamplerMemoryPage::CSamplerMemoryPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_pWorker(std::make_unique<CMemoryWorker>()),
      m_pChooser(std::make_shared<CQtFileChooser>()) {
    setObjectName("samplerMemoryPage");
    setupUi();
    setupConnections();
    UpdateControls();
}

CSamplerMemoryPage::~CSamplerMemoryPage() = default;

void CSamplerMemoryPage::setupUi() {
    m_table = new QTableWidget(0, ColCount, this);
    m_table->setObjectName("memoryTable");
    m_table->setHorizontalHeaderLabels({"No.", "Name", "Length", "Rate", "Channels", "Loop", "Root Key"});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_table->setToolTip("Double-click a name (or press F2) to rename the sample in the sampler.");

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    m_btnRefresh = button("btnMemoryRefresh", "&Refresh");
    m_btnReceive = button("btnMemoryReceive", "Re&ceive Selected...");
    m_btnReceiveAll = button("btnMemoryReceiveAll", "Receive &All...");
    m_btnDelete = button("btnMemoryDelete", "&Delete Selected...");
    m_btnCancel = button("btnMemoryCancel", "Cancel");
    m_btnCancel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("memoryProgress");
    m_progress->setRange(0, 1000);
    m_progress->hide();
    m_status = new QLabel("Press Refresh to read what the sampler holds.", this);
    m_status->setObjectName("memoryStatus");
    m_status->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btnRefresh, m_btnReceive, m_btnReceiveAll, m_btnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
}

void CSamplerMemoryPage::setupConnections() {
    connect(m_btnRefresh, &QPushButton::clicked, this, &CSamplerMemoryPage::OnRefresh);
    connect(m_btnReceive, &QPushButton::clicked, this, &CSamplerMemoryPage::OnReceiveSelected);
    connect(m_btnReceiveAll, &QPushButton::clicked, this, &CSamplerMemoryPage::OnReceiveAll);
    connect(m_btnDelete, &QPushButton::clicked, this, &CSamplerMemoryPage::OnDelete);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSamplerMemoryPage::OnCancel);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CSamplerMemoryPage::UpdateControls);
    connect(m_table, &QTableWidget::itemChanged, this, &CSamplerMemoryPage::OnNameEdited);
    connect(m_pWorker.get(), &CMemoryWorker::progressChanged, this, &CSamplerMemoryPage::OnProgress);
    connect(m_pWorker.get(), &CMemoryWorker::finished, this, &CSamplerMemoryPage::End);
}

bool CSamplerMemoryPage::IsBusy() const {
    return m_pWorker->IsRunning();
}

// Every enabled state from the current state, in one place.
void CSamplerMemoryPage::UpdateControls() {
    const bool busy = IsBusy();
    const bool selected = !m_table->selectionModel()->selectedRows().isEmpty();
    m_btnRefresh->setEnabled(!busy);
    m_btnReceive->setEnabled(!busy && selected);
    m_btnReceiveAll->setEnabled(!busy && !m_samples.empty());
    m_btnDelete->setEnabled(!busy && selected);
    m_table->setEnabled(!busy);
    m_btnCancel->setVisible(busy);
    m_progress->setVisible(busy);
}

void CSamplerMemoryPage::FillTable() {
    m_bFilling = true;
    m_table->clearContents();
    m_table->setRowCount(int(m_samples.size()));
    const auto right = Qt::AlignRight;
    for (int row = 0; row < int(m_samples.size()); ++row) {
        const SmdiSampleHeader& h = m_samples[size_t(row)];
        const double seconds = h.Rate() ? double(h.length) / h.Rate() : 0.0;
        QString loop = h.loopControl == 0 ? QString("%1-%2").arg(h.loopStart).arg(h.loopEnd)
                       : (h.loopControl == 1 || h.loopControl == 0x7F)
                           ? QString("-")
                           : QString("control %1").arg(h.loopControl);
        QString root = QString("%1 %2").arg(h.rootKey).arg(QString::fromStdString(NoteName(h.rootKey)));
        if (h.fineCents != 0) root += QString(" %1%2 ct").arg(h.fineCents > 0 ? "+" : "").arg(h.fineCents);
        m_table->setItem(row, ColNumber, Cell(QString::number(h.number), false, right));
        m_table->setItem(row, ColName, Cell(Name(h.name), true));
        m_table->setItem(row, ColLength,
                         Cell(QString("%1 (%2 s)").arg(h.length).arg(seconds, 0, 'f', 2), false, right));
        m_table->setItem(row, ColRate, Cell(QString("%1 Hz").arg(h.Rate()), false, right));
        m_table->setItem(row, ColChannels,
                         Cell(h.channels == 2   ? "stereo"
                              : h.channels == 1 ? "mono"
                                                : QString::number(h.channels)));
        m_table->setItem(row, ColLoop, Cell(loop));
        m_table->setItem(row, ColRoot, Cell(root));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_bFilling = false;
    UpdateControls();
}

std::vector<uint32_t> CSamplerMemoryPage::SelectedNumbers() const {
    std::vector<uint32_t> numbers;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        if (index.row() < int(m_samples.size())) numbers.push_back(m_samples[size_t(index.row())].number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool CSamplerMemoryPage::Begin(const QString& what) {
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (IsBusy()) return false;
    if (port == nullptr || search == nullptr || !search->IsSamplerIdentified(*port)) {
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "No sampler is verified at the current SCSI address, so nothing was sent.\n"
                                  "Please search for the sampler in Preferences !");
        return false;
    }
    m_pApp->SetAllowSwitch(false);
    m_status->setText(what);
    m_progress->setValue(0);
    return true;
}

void CSamplerMemoryPage::End() {
    m_pApp->SetAllowSwitch(true);
    UpdateControls();
    emit operationFinished();
}

void CSamplerMemoryPage::Report(const MemoryResult& result, const QString& done) {
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (result.outcome == MemoryOutcome::Completed) {
        m_status->setText(done);
        return;
    }
    if (result.outcome == MemoryOutcome::Cancelled) {
        m_status->setText("Cancelled. " + done);
        return;
    }
    m_status->setText(done);
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, MemoryResultText(result));
    if (port != nullptr && search != nullptr && !search->IsSamplerIdentified(*port))
        m_pApp->ShowNotVerified();
}

void CSamplerMemoryPage::OnProgress(const OperationProgress& p) {
    if (p.itemCount > 0) {
        double done = double(p.item - 1) / p.itemCount;
        if (p.packetCount > 0) done += double(p.packet) / p.packetCount / p.itemCount;
        m_progress->setValue(int(std::clamp(done, 0.0, 1.0) * 1000));
    }
    if (p.packetCount > 0) {
        QString text = QString("Sample %1/%2, packet %3/%4")
                           .arg(p.item)
                           .arg(p.itemCount)
                           .arg(p.packet)
                           .arg(p.packetCount);
        if (p.bytesPerSecond > 0) text += QString(", %1 kB/s").arg(p.bytesPerSecond / 1000.0, 0, 'f', 0);
        if (p.secondsLeft >= 0) text += QString(", %1 s left").arg(p.secondsLeft, 0, 'f', 0);
        m_status->setText(text);
    } else if (p.itemCount == 0) {
        m_status->setText(QString("Reading the sampler's memory: %1 numbers asked, %2 samples found")
                              .arg(p.packet)
                              .arg(p.item));
    }
}

void CSamplerMemoryPage::OnRefresh() {
    if (!Begin("Reading the sampler's memory...")) return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    m_pWorker->Start([this, port, search](const CancelToken& cancel, const MemoryProgress& progress) {
        CWaitSleepOnWorker sleep(*port, cancel);
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, progress, cancel));
        return std::function<void()>([this, list] {
            m_samples = list->samples;
            m_bListed = true;
            FillTable();
            Report(list->result, QString("The sampler holds %1 sample(s).").arg(m_samples.size()));
        });
    });
    UpdateControls();
}

void CSamplerMemoryPage::OnReceiveSelected() {
    Receive(SelectedNumbers());
}

void CSamplerMemoryPage::OnReceiveAll() {
    std::vector<uint32_t> numbers;
    for (const auto& h : m_samples)
        numbers.push_back(h.number);
    Receive(numbers);
}

void CSamplerMemoryPage::Receive(const std::vector<uint32_t>& chosen) {
    if (chosen.empty() || IsBusy()) return;
    QSettings& settings = m_pApp->QtSettings();
    const QString folder =
        m_pChooser->ChooseFolder(this, settings.value(kFolderKey, QDir::homePath()).toString());
    if (folder.isEmpty()) return;
    settings.setValue(kFolderKey, folder);

    // Files of the same names: the user decides before anything is received.
    std::vector<uint32_t> numbers;
    QStringList existing;
    std::vector<uint32_t> existingNumbers;
    for (uint32_t n : chosen) {
        numbers.push_back(n);
        for (const auto& h : m_samples) {
            if (h.number != n) continue;
            const std::string file = ReceivedFileName(n, h.name);
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::path(folder.toStdString()) / file, ec)) {
                existing << QString::fromLatin1(file.c_str());
                existingNumbers.push_back(n);
            }
        }
    }
    bool overwrite = false;
    if (!existing.isEmpty()) {
        const auto answer = m_pApp->MessageBox().Show(
            this, QMessageBox::Question,
            QString("%1 file(s) exist already in %2:\n\n%3\n\nReplace them? (No receives only the others.)")
                .arg(existing.size())
                .arg(folder)
                .arg(existing.mid(0, 10).join("\n") + (existing.size() > 10 ? "\n..." : "")),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) return;
        overwrite = answer == QMessageBox::Yes;
        if (!overwrite)
            std::erase_if(numbers, [&](uint32_t n) {
                return std::find(existingNumbers.begin(), existingNumbers.end(), n) != existingNumbers.end();
            });
        if (numbers.empty()) return;
    }
    if (!Begin(QString("Receiving %1 sample(s) into %2...").arg(numbers.size()).arg(folder))) return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    ReceiveOptions options;
    options.folder = folder.toStdString();
    options.overwrite = overwrite;
    m_pWorker->Start([this, port, search, numbers, options, folder](const CancelToken& cancel,
                                                                    const MemoryProgress& progress) {
        CWaitSleepOnWorker sleep(*port, cancel);
        auto result = std::make_shared<ReceiveResult>(
            ReceiveSamples(*port, *search, numbers, options, progress, cancel));
        return std::function<void()>([this, result, folder] {
            Report(result->result,
                   QString("Received %1 sample(s) into %2.").arg(result->received.size()).arg(folder));
        });
    });
    UpdateControls();
}

void CSamplerMemoryPage::OnDelete() {
    const std::vector<uint32_t> numbers = SelectedNumbers();
    if (numbers.empty() || IsBusy()) return;
    QStringList names;
    for (uint32_t n : numbers)
        for (const auto& h : m_samples)
            if (h.number == n) names << QString("%1  %2").arg(n).arg(Name(h.name));
    const auto answer = m_pApp->MessageBox().Show(
        this, QMessageBox::Question,
        QString("Delete %1 sample(s) from the sampler?\n\n%2\n\nThey cannot be brought back unless they "
                "were received first.")
            .arg(numbers.size())
            .arg(names.mid(0, 20).join("\n") + (names.size() > 20 ? "\n..." : "")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    if (!Begin(QString("Deleting %1 sample(s)...").arg(numbers.size()))) return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    m_pWorker->Start(
        [this, port, search, numbers](const CancelToken& cancel, const MemoryProgress& progress) {
            CWaitSleepOnWorker sleep(*port, cancel);
            auto deleted =
                std::make_shared<DeleteResult>(DeleteSamples(*port, *search, numbers, progress, cancel));
            // Read again, so the table shows what the sampler holds now whatever happened.
            CancelToken none;
            auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, {}, none));
            return std::function<void()>([this, deleted, list] {
                if (list->result.Completed()) {
                    m_samples = list->samples;
                    FillTable();
                }
                Report(deleted->result.Completed() ? list->result : deleted->result,
                       QString("Deleted %1 sample(s); the sampler holds %2.")
                           .arg(deleted->deleted.size())
                           .arg(m_samples.size()));
            });
        });
    UpdateControls();
}

void CSamplerMemoryPage::OnNameEdited(QTableWidgetItem* item) {
    if (m_bFilling || item == nullptr || item->column() != ColName || item->row() >= int(m_samples.size()))
        return;
    const SmdiSampleHeader& h = m_samples[size_t(item->row())];
    const std::string name = item->text().toStdString();
    if (name == h.name) return;
    auto restore = [this, item, old = h.name] {
        m_bFilling = true;
        item->setText(Name(old));
        m_bFilling = false;
    };
    if (std::string why = SampleNameProblem(name); !why.empty()) {
        restore();
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  QString::fromStdString("The sample was not renamed: " + why + "."));
        return;
    }
    const uint32_t number = h.number;
    if (!Begin(QString("Renaming sample %1...").arg(number))) {
        restore();
        return;
    }
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    m_pWorker->Start([this, port, search, number, name](const CancelToken& cancel, const MemoryProgress&) {
        CWaitSleepOnWorker sleep(*port, cancel);
        auto renamed = std::make_shared<MemoryResult>(RenameSample(*port, *search, number, name, cancel));
        CancelToken none;
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, {}, none));
        return std::function<void()>([this, renamed, list, number] {
            if (list->result.Completed()) m_samples = list->samples;
            FillTable(); // the name the sampler holds, also when the rename failed
            Report(renamed->Completed() ? list->result : *renamed,
                   renamed->Completed() ? QString("Sample %1 renamed.").arg(number) : QString());
        });
    });
    UpdateControls();
}

void CSamplerMemoryPage::OnCancel() {
    m_pWorker->Cancel();
    m_status->setText("Cancelling after the current exchange...");
}
