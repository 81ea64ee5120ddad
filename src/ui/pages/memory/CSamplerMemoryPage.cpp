#include "ui/pages/memory/CSamplerMemoryPage.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include "detect/CSamplerSearch.h"
#include "instrument/BackupInstrument.h"
#include "memory/CReceivedWaveFile.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "memory/SamplerMemoryList.h"
#include "samples/FileNames.h"
#include "samples/NoteNames.h"
#include "scsi/CScsiPort.h"
#include "transfer/TransferTexts.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/CWaitSleepOnWorker.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/memory/CMemoryTable.h"
#include "ui/pages/memory/CReceiveOnDropData.h"
#include "ui/pages/transfer/FileIntake.h"

#include "ui/app/SamplerResultText.h"

namespace {

enum Column { ColNumber, ColName, ColLength, ColRate, ColChannels, ColLoop, ColRoot, ColFine, ColCount };
const char* const kFolderKey = "SamplerMemory/ReceiveFolder";
constexpr int kNumberRole = Qt::UserRole;
constexpr int kSortRole = Qt::UserRole + 1;

QString Name(const std::string& name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// A cell that sorts by its value, not by its text ("800 (0.02 s)" before "3000 (0.07 s)").
class CSortedCell : public QTableWidgetItem {
  public:
    CSortedCell(const QString& text, const QVariant& key) : QTableWidgetItem(text) {
        setData(kSortRole, key);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant a = data(kSortRole), b = other.data(kSortRole);
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
        return a.toDouble() < b.toDouble();
    }
};

QTableWidgetItem* Cell(const QString& text, const QVariant& key, bool editable = false,
                       Qt::Alignment align = Qt::AlignLeft) {
    auto* item = new CSortedCell(text, key);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                   (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

// The name editor takes what the transfer list's name editor takes: at most 16 characters, made into
// printable ASCII as the sampler shows them.
class CSampleNameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(int(kSamplerNameLength));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
        const std::string name = SamplerName(line->text().toStdString());
        model->setData(index, QString::fromLatin1(name.data(), qsizetype(name.size())), Qt::EditRole);
    }
};

QString LoopText(const SmdiSampleHeader& h) {
    if (h.loopControl == 0) return QString("%1-%2").arg(h.loopStart).arg(h.loopEnd);
    if (h.loopControl == 1 || h.loopControl == 0x7F) return QString("none");
    return QString("control %1").arg(h.loopControl);
}

QString FineText(int cents) {
    if (cents == 0) return QString("0 ct");
    return QString("%1%2 ct").arg(cents > 0 ? "+" : "").arg(cents);
}

} // namespace

CSamplerMemoryPage::CSamplerMemoryPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_pChooser(std::make_shared<CQtFileChooser>()) {
    setObjectName("samplerMemoryPage");
    setupUi();
    setupConnections();
    UpdateControls();
}

CSamplerMemoryPage::~CSamplerMemoryPage() {
    m_worker.CancelAndWait();
}

void CSamplerMemoryPage::setupUi() {
    m_table = new CMemoryTable(0, ColCount, this);
    m_table->setObjectName("memoryTable");
    m_table->setHorizontalHeaderLabels(
        {"No.", "Name", "Length", "Rate", "Channels", "Loop", "Root Key", "Fine Tune"});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->setItemDelegateForColumn(ColName, new CSampleNameDelegate(m_table));
    m_table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(ColNumber, Qt::AscendingOrder);
    m_table->setToolTip("Double-click a name (or press F2) to rename the sample in the sampler. Drag "
                        "samples to a file manager to receive them there; Delete deletes them.");
    m_table->m_makeDragData = [this] { return MakeDragData(); };
    m_table->m_dragEnded = [this](Qt::DropAction action) { OnDragEnded(action); };

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    m_btnRefresh = button("btnMemoryRefresh", "&Refresh");
    m_btnReceive = button("btnMemoryReceive", "Re&ceive Selected...");
    m_btnReceiveAll = button("btnMemoryReceiveAll", "Receive &All...");
    m_btnDelete = button("btnMemoryDelete", "&Delete Selected...");
    m_chkReceiveSfz = new QCheckBox("Write an SFZ &instrument of what is received", this);
    m_chkReceiveSfz->setObjectName("checkReceiveSfz");
    m_chkReceiveSfz->setChecked(true);
    m_chkReceiveSfz->setToolTip(
        "Beside the WAV files, FOLDER/<folder name>.sfz maps them by root key, fine tune "
        "and loop.\nThe sampler's key ranges cannot be read over SMDI: the file lays "
        "them out as Auto Map would.");
    m_btnCancel = button("btnMemoryCancel", "Cancel");
    m_btnCancel->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("memoryProgress");
    m_progress->setRange(0, 1000);
    m_progress->hide();
    m_status = new QLabel("Press Refresh to read what the sampler holds.", this);
    m_status->setObjectName("memoryStatus");
    m_status->setWordWrap(true);
    m_age = new QLabel(this);
    m_age->setObjectName("memoryTableAge");
    m_age->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_btnRefresh, m_btnReceive, m_btnReceiveAll, m_btnDelete})
        buttons->addWidget(b);
    buttons->addWidget(m_chkReceiveSfz);
    buttons->addStretch(1);
    buttons->addWidget(m_age);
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
    // Delete in the table, as in a file manager; an open name editor keeps the key for itself.
    auto* del = new QShortcut(QKeySequence::Delete, m_table);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] {
        if (!IsBusy() && !SelectedNumbers().empty()) OnDelete();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (IsBusy()) OnCancel();
    });
}

bool CSamplerMemoryPage::IsBusy() const {
    return m_worker.IsRunning();
}

QString CSamplerMemoryPage::CloseQuestion() const {
    if (!IsBusy()) return {};
    const QString stop = "\n\nTo stop cleanly, choose No and press Cancel.";
    switch (m_operation) {
    case Operation::Receiving:
        return "Samples are still being received from the sampler. Quit anyway?\n\nThe sample being "
               "received then is not written." +
               stop;
    case Operation::Deleting:
        return "Samples are still being deleted from the sampler. Quit anyway?\n\nSome of the chosen "
               "samples may then stay in the sampler." +
               stop;
    case Operation::Renaming:
        return "A sample is still being renamed in the sampler. Quit anyway?" + stop;
    case Operation::Listing:
    case Operation::None:
        break;
    }
    return "The sampler's memory is still being read. Quit anyway?" + stop;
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
    // Rows are placed by the sort once all their cells are in.
    m_table->setSortingEnabled(false);
    m_table->clearContents();
    m_table->setRowCount(int(m_samples.size()));
    const auto right = Qt::AlignRight;
    for (int row = 0; row < int(m_samples.size()); ++row) {
        const SmdiSampleHeader& h = m_samples[size_t(row)];
        const double seconds = h.Rate() ? double(h.length) / h.Rate() : 0.0;
        QTableWidgetItem* number = Cell(QString::number(h.number), h.number, false, right);
        number->setData(kNumberRole, h.number);
        m_table->setItem(row, ColNumber, number);
        m_table->setItem(row, ColName, Cell(Name(h.name), Name(h.name), true));
        m_table->setItem(
            row, ColLength,
            Cell(QString("%1 (%2 s)").arg(h.length).arg(seconds, 0, 'f', 2), h.length, false, right));
        m_table->setItem(row, ColRate, Cell(QString("%1 Hz").arg(h.Rate()), h.Rate(), false, right));
        m_table->setItem(row, ColChannels,
                         Cell(h.channels == 2   ? "stereo"
                              : h.channels == 1 ? "mono"
                                                : QString::number(h.channels),
                              h.channels));
        // Unlooped samples sort before looped ones, these by where the loop starts.
        m_table->setItem(row, ColLoop,
                         Cell(LoopText(h), h.loopControl == 0 ? double(h.loopStart) : -1.0 - h.loopControl));
        m_table->setItem(
            row, ColRoot,
            Cell(QString("%1 %2").arg(h.rootKey).arg(QString::fromStdString(NoteName(h.rootKey))),
                 h.rootKey));
        m_table->setItem(row, ColFine, Cell(FineText(h.fineCents), h.fineCents, false, right));
    }
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_bFilling = false;
    UpdateControls();
}

void CSamplerMemoryPage::TakeList(std::vector<SmdiSampleHeader> samples) {
    m_samples = std::move(samples);
    m_bListed = true;
    m_bStale = false;
    m_listedAt = QDateTime::currentDateTime();
    FillTable();
    UpdateAge();
}

void CSamplerMemoryPage::MarkStale() {
    m_bStale = m_bListed;
    UpdateAge();
}

void CSamplerMemoryPage::UpdateAge() {
    m_age->setVisible(m_bListed && m_bStale);
    m_age->setText(QString("as of %1 (may be out of date)").arg(m_listedAt.toString("HH:mm")));
}

void CSamplerMemoryPage::OnSamplerChanged() {
    MarkStale();
    m_bReadWhenShown = m_bListed;
    if (isVisible()) ReadAgainIfDue();
}

void CSamplerMemoryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ReadAgainIfDue();
}

void CSamplerMemoryPage::ReadAgainIfDue() {
    if (!m_bReadWhenShown || IsBusy()) return;
    // Without a sampler the table keeps its mark; Refresh then says what to do.
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (port == nullptr || search == nullptr || !search->IsSamplerIdentified(*port)) return;
    m_bReadWhenShown = false;
    OnRefresh();
}

const SmdiSampleHeader* CSamplerMemoryPage::Find(uint32_t number) const {
    for (const auto& h : m_samples)
        if (h.number == number) return &h;
    return nullptr;
}

uint32_t CSamplerMemoryPage::NumberOfRow(int row) const {
    const QTableWidgetItem* item = m_table->item(row, ColNumber);
    return item ? item->data(kNumberRole).toUInt() : 0;
}

std::vector<uint32_t> CSamplerMemoryPage::SelectedNumbers() const {
    std::vector<uint32_t> numbers;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        if (Find(NumberOfRow(index.row())) != nullptr) numbers.push_back(NumberOfRow(index.row()));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool CSamplerMemoryPage::Begin(Operation operation, const QString& what) {
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (IsBusy()) return false;
    if (port == nullptr || search == nullptr || !search->IsSamplerIdentified(*port)) {
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "No sampler is verified at the current SCSI address, so nothing was sent.\n"
                                  "Please search for the sampler in Preferences !");
        return false;
    }
    m_operation = operation;
    m_nWaits = 0;
    m_strProgress = what;
    m_pApp->SetAllowSwitch(false);
    m_status->setText(what);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setFormat("%p%");
    return true;
}

void CSamplerMemoryPage::Start(Job job) {
    CScsiPort* port = m_pApp->GetScsiPort();
    auto apply = std::make_shared<std::function<void()>>();
    m_worker.Run(
        [this, port, job = std::move(job), apply] {
            const CancelToken& cancel = m_worker.Cancel();
            CWaitSleepOnWorker sleep(*port, cancel, [this] { m_worker.Report([this] { OnSamplerBusy(); }); });
            *apply = job(cancel, [this](const OperationProgress& p) {
                m_worker.ReportProgress(p, [this](const OperationProgress& q) { OnProgress(q); });
            });
        },
        [this, apply] {
            if (*apply) (*apply)();
            End();
        });
    UpdateControls();
}

void CSamplerMemoryPage::End() {
    m_operation = Operation::None;
    m_pApp->SetAllowSwitch(true);
    UpdateControls();
    emit operationFinished();
}

void CSamplerMemoryPage::Report(const SamplerResult& result, const QString& done) {
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (result.outcome == SamplerOutcome::Completed) {
        m_status->setText(done);
        return;
    }
    if (result.outcome == SamplerOutcome::Cancelled) {
        m_status->setText(done.isEmpty() ? QString("Cancelled.") : "Cancelled. " + done);
        return;
    }
    m_status->setText(done);
    m_pApp->MessageBox().Show(this, QMessageBox::Warning, MemoryResultText(result));
    if (port != nullptr && search != nullptr && !search->IsSamplerIdentified(*port))
        m_pApp->ShowNotVerified();
}

void CSamplerMemoryPage::OnSamplerBusy() {
    ++m_nWaits;
    CScsiPort* port = m_pApp->GetScsiPort();
    const uint32_t most = port ? port->m_maxWaits : 30;
    m_progress->setFormat("Sampler busy (Wait)");
    // The sampler is given up on after its last Wait; each one holds the exchange for 2 s.
    const QString busy = QString("Sampler busy (Wait), asking again ... (Wait %1 of at most %2; it is given "
                                 "up on in %3 s)")
                             .arg(m_nWaits)
                             .arg(most)
                             .arg(std::max<int>(0, int(most) - m_nWaits + 1) * 2);
    m_status->setText(m_strProgress.isEmpty() ? busy : m_strProgress + "\n" + busy);
}

void CSamplerMemoryPage::OnProgress(const OperationProgress& p) {
    m_nWaits = 0;
    m_progress->setFormat("%p%");
    if (p.itemCount > 0) {
        double done = double(p.item - 1) / p.itemCount;
        if (p.packetCount > 0) done += double(p.packet) / p.packetCount / p.itemCount;
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp(done, 0.0, 1.0) * 1000));
    } else if (p.itemCount == 0 && p.packetCount == 0) {
        // How far a list has come is not known before its end.
        m_progress->setRange(0, 0);
    }
    if (p.packetCount > 0) {
        QString text = QString("Sample %1/%2, packet %3/%4")
                           .arg(p.item)
                           .arg(p.itemCount)
                           .arg(p.packet)
                           .arg(p.packetCount);
        if (const std::string rate = TransferTexts::RateText(p); !rate.empty())
            text += ", " + QString::fromStdString(rate);
        if (const std::string left = TransferTexts::TimeLeftText(p); !left.empty())
            text += ", " + QString::fromStdString(left);
        m_strProgress = text;
    } else if (p.itemCount == 0) {
        m_strProgress = QString("Reading the sampler's memory: %1 numbers asked, %2 samples found")
                            .arg(p.packet)
                            .arg(p.item);
    }
    m_status->setText(m_strProgress);
}

void CSamplerMemoryPage::OnRefresh() {
    if (!Begin(Operation::Listing, "Reading the sampler's memory...")) return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    Start([this, port, search](const CancelToken& cancel, const MemoryProgress& progress) {
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, progress, cancel));
        return std::function<void()>([this, list] {
            if (list->result.Completed()) {
                TakeList(std::move(list->samples));
                Report(list->result, QString("The sampler holds %1 sample(s).").arg(m_samples.size()));
                return;
            }
            // What was read before the stop is not all the sampler holds: the last whole table stays.
            MarkStale();
            const QString kept = m_bListed ? QString(" The table shows what the sampler held at %1.")
                                                 .arg(m_listedAt.toString("HH:mm"))
                                           : QString();
            if (list->result.outcome == SamplerOutcome::Cancelled) {
                Report(list->result, kept.trimmed());
                return;
            }
            Report(list->result, "Reading the sampler's memory failed: " +
                                     QString::fromStdString(list->result.message) + kept);
        });
    });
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
        if (const SmdiSampleHeader* h = Find(n)) {
            const std::string file = ReceivedFileName(n, h->name);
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
    if (!Begin(Operation::Receiving,
               QString("Receiving %1 sample(s) into %2...").arg(numbers.size()).arg(folder)))
        return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    ReceiveOptions options;
    options.folder = folder.toStdString();
    options.overwrite = overwrite;
    const bool sfz = m_chkReceiveSfz->isChecked();
    Start([this, port, search, numbers, options, folder, sfz](const CancelToken& cancel,
                                                              const MemoryProgress& progress) {
        auto result = std::make_shared<ReceiveResult>(
            ReceiveSamples(*port, *search, numbers, options, progress, cancel));
        // The instrument of what did arrive, also after a cancel or a failure part way.
        QString instrument;
        if (sfz && !result->received.empty()) {
            std::vector<BackupSample> samples;
            for (const auto& r : result->received)
                samples.push_back({r.path, r.header.name, r.header.number});
            const std::string path = BackupInstrumentPath(options.folder);
            std::string error, note;
            instrument =
                WriteBackupInstrument(samples, path, options.overwrite, note, error)
                    ? QString(" Instrument: %1.").arg(QString::fromStdString(path)) +
                          (note.empty() ? QString() : QString(" %1.").arg(QString::fromStdString(note)))
                    : QString(" No instrument written: %1.").arg(QString::fromStdString(error));
        }
        return std::function<void()>([this, result, folder, instrument] {
            Report(result->result,
                   QString("Received %1 sample(s) into %2.").arg(result->received.size()).arg(folder) +
                       instrument);
        });
    });
}

QMimeData* CSamplerMemoryPage::MakeDragData() {
    const std::vector<uint32_t> numbers = SelectedNumbers();
    if (numbers.empty() || IsBusy()) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath("kestrova-drag-XXXXXX"));
    if (!folder->isValid()) {
        m_status->setText("Nothing can be dragged out: no temporary folder could be made.");
        return nullptr;
    }
    if (!Begin(Operation::Receiving, QString("Receiving %1 sample(s) for the drag...").arg(numbers.size())))
        return nullptr;
    // The folder of the last drag goes now: what a drop target copied from it is its own by then.
    m_pDragFolder = std::move(folder);
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    ReceiveOptions options;
    options.folder = m_pDragFolder->path().toStdString();
    options.overwrite = true;
    auto received = std::make_shared<ReceiveResult>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    Start([this, port, search, numbers, options, received, ended](const CancelToken& cancel,
                                                                  const MemoryProgress& progress) {
        *received = ReceiveSamples(*port, *search, numbers, options, progress, cancel);
        *ended = true;
        return std::function<void()>([this, received] {
            Report(received->result,
                   QString("Received %1 sample(s) for the drag.").arg(received->received.size()));
        });
    });
    return new CReceiveOnDropData([this, received, ended] {
        // The drop target wants the files now: the rest of the receive is waited for here.
        if (!*ended) m_worker.Wait();
        QList<QUrl> urls;
        for (const auto& file : received->received)
            urls << QUrl::fromLocalFile(QString::fromStdString(file.path));
        return urls;
    });
}

void CSamplerMemoryPage::OnDragEnded(Qt::DropAction action) {
    if (action == Qt::IgnoreAction && m_operation == Operation::Receiving && IsBusy()) OnCancel();
}

void CSamplerMemoryPage::OnDelete() {
    const std::vector<uint32_t> numbers = SelectedNumbers();
    if (numbers.empty() || IsBusy()) return;
    QStringList names;
    for (uint32_t n : numbers)
        if (const SmdiSampleHeader* h = Find(n)) names << QString("%1  %2").arg(n).arg(Name(h->name));
    const auto answer = m_pApp->MessageBox().Show(
        this, QMessageBox::Question,
        QString("Delete %1 sample(s) from the sampler?\n\n%2\n\nThey cannot be brought back unless they "
                "were received first.")
            .arg(numbers.size())
            .arg(names.mid(0, 20).join("\n") + (names.size() > 20 ? "\n..." : "")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    if (!Begin(Operation::Deleting, QString("Deleting %1 sample(s)...").arg(numbers.size()))) return;
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    Start([this, port, search, numbers](const CancelToken& cancel, const MemoryProgress& progress) {
        auto deleted =
            std::make_shared<DeleteResult>(DeleteSamples(*port, *search, numbers, progress, cancel));
        // Read again, so the table shows what the sampler holds now whatever happened.
        CancelToken none;
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, {}, none));
        return std::function<void()>([this, deleted, list] {
            if (list->result.Completed())
                TakeList(std::move(list->samples));
            else
                MarkStale();
            Report(deleted->result.Completed() ? list->result : deleted->result,
                   QString("Deleted %1 sample(s); the sampler holds %2.")
                       .arg(deleted->deleted.size())
                       .arg(m_samples.size()));
        });
    });
}

void CSamplerMemoryPage::OnNameEdited(QTableWidgetItem* item) {
    if (m_bFilling || item == nullptr || item->column() != ColName) return;
    const SmdiSampleHeader* h = Find(NumberOfRow(item->row()));
    if (h == nullptr) return;
    const std::string name = item->text().toStdString();
    if (name == h->name) return;
    auto restore = [this, item, old = h->name] {
        m_bFilling = true;
        item->setText(Name(old));
        item->setData(kSortRole, Name(old));
        m_bFilling = false;
    };
    if (std::string why = SampleNameProblem(name); !why.empty()) {
        restore();
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  QString::fromStdString("The sample was not renamed: " + why + "."));
        return;
    }
    const uint32_t number = h->number;
    if (!Begin(Operation::Renaming, QString("Renaming sample %1...").arg(number))) {
        restore();
        return;
    }
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    Start([this, port, search, number, name](const CancelToken& cancel, const MemoryProgress&) {
        auto renamed = std::make_shared<SamplerResult>(RenameSample(*port, *search, number, name, cancel));
        CancelToken none;
        auto list = std::make_shared<MemoryListResult>(ListSamplerMemory(*port, *search, {}, none));
        return std::function<void()>([this, renamed, list, number] {
            if (list->result.Completed()) {
                TakeList(std::move(list->samples));
            } else {
                MarkStale();
                FillTable(); // the name the table had, also when the rename failed
            }
            Report(renamed->Completed() ? list->result : *renamed,
                   renamed->Completed() ? QString("Sample %1 renamed.").arg(number) : QString());
        });
    });
}

void CSamplerMemoryPage::OnCancel() {
    m_worker.Cancel().Cancel();
    m_status->setText("Cancelling after the current exchange...");
}
