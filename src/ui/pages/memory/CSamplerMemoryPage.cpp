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
#include "ui/app/CKestrovaApp.h"
#include "ui/app/CWaitSleepOnWorker.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/memory/CMemoryTable.h"
#include "ui/pages/memory/CReceiveOnDropData.h"
#include "ui/pages/transfer/FileIntake.h"

#include "ui/app/SamplerResultText.h"
#include "ui/pages/memory/MemoryPageTable.h"

namespace {
using namespace memory_page;

// A cell that sorts by its value, not by its text ("800 (0.02 s)" before "3000 (0.07 s)").
class CSortedCell : public QTableWidgetItem {
  public:
    CSortedCell(const QString& text, const QVariant& key) : QTableWidgetItem(text) {
        setData(kSortRole, key);
    }
    // The keys decide, not the shown text. If either key is a string, both compare as strings
    // without regard to case, so "Bass" comes before "kick". Otherwise they compare as numbers, so
    // mono (1) comes before stereo (2).
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant a = data(kSortRole), b = other.data(kSortRole);
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
        return a.toDouble() < b.toDouble();
    }
};

// Each cell can start a drag, whatever its column; editing has to be asked for, which FillTable()
// does for the names. The caller hands the new item to the table, which then owns it.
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
        // The limit works while typing, so a name that is too long is stopped here and not cut
        // later.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(int(kSamplerNameLength));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) return QStyledItemDelegate::setModelData(editor, model, index);
        // The text is converted before it reaches the model. Writing it there raises itemChanged,
        // so OnNameEdited() sees the converted name and not what was typed.
        const std::string name = SamplerName(line->text().toStdString());
        model->setData(index, QString::fromLatin1(name.data(), qsizetype(name.size())), Qt::EditRole);
    }
};

// Loop control 0 shows the range, for example "100-4999"; 1 and 0x7F both show "none". Any other
// value is shown as its number, so it is not mistaken for a loop.
QString LoopText(const SmdiSampleHeader& h) {
    if (h.loopControl == 0) return QString("%1-%2").arg(h.loopStart).arg(h.loopEnd);
    if (h.loopControl == 1 || h.loopControl == 0x7F) return QString("none");
    return QString("control %1").arg(h.loopControl);
}

// Only the plus sign is added by hand, as a negative number brings its own: 7 gives "+7 ct" and
// -12 gives "-12 ct".
QString FineText(int cents) {
    if (cents == 0) return QString("0 ct");
    return QString("%1%2 ct").arg(cents > 0 ? "+" : "").arg(cents);
}

} // namespace

CSamplerMemoryPage::CSamplerMemoryPage(CKestrovaApp* app, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_pChooser(std::make_shared<CQtFileChooser>()) {
    setObjectName("samplerMemoryPage");
    // The widgets must exist before setupConnections() uses them, and UpdateControls() reads the
    // table's selection, so this order has to stay.
    setupUi();
    setupConnections();
    UpdateControls();
}

CSamplerMemoryPage::~CSamplerMemoryPage() {
    // A running job holds a pointer to this page and uses its worker, so it has to end before the
    // members are destroyed.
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
    layout->addWidget(setupMidiRow());
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addStretch(0); // takes the room of the table while it is hidden (the sampler on MIDI)
}

void CSamplerMemoryPage::setupConnections() {
    connect(m_btnRefresh, &QPushButton::clicked, this, &CSamplerMemoryPage::OnRefresh);
    connect(m_btnReceive, &QPushButton::clicked, this, &CSamplerMemoryPage::OnReceiveSelected);
    connect(m_btnReceiveAll, &QPushButton::clicked, this, &CSamplerMemoryPage::OnReceiveAll);
    connect(m_btnDelete, &QPushButton::clicked, this, &CSamplerMemoryPage::OnDelete);
    connect(m_btnCancel, &QPushButton::clicked, this, &CSamplerMemoryPage::OnCancel);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CSamplerMemoryPage::UpdateControls);
    // itemChanged is raised for changes made by the code too, not just by the user. Code that
    // writes to the cells therefore sets m_bFilling meanwhile, which OnNameEdited() checks.
    connect(m_table, &QTableWidget::itemChanged, this, &CSamplerMemoryPage::OnNameEdited);
    // Delete in the table, as in a file manager; an open name editor keeps the key for itself.
    auto* del = new QShortcut(QKeySequence::Delete, m_table);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] {
        // The shortcut does not go through the Delete button, so it has to check the same
        // conditions that enable the button.
        if (!IsBusy() && !SelectedNumbers().empty()) OnDelete();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works wherever the focus is within the page, and does nothing when no operation runs.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (IsBusy()) OnCancel();
    });
}

bool CSamplerMemoryPage::IsBusy() const {
    return m_worker.IsRunning();
}

// An empty text means that there is nothing to ask. While a job runs, the question names what
// closing would cut short, taken from m_operation, which Begin() sets before the job starts.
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
    // Both leave the switch for the general text below, so a running job has a question in any
    // case.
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
    ShowMidiSide(busy);
}

void CSamplerMemoryPage::FillTable() {
    m_bFilling = true;
    // Rows are placed by the sort once all their cells are in.
    m_table->setSortingEnabled(false);
    m_table->clearContents();
    m_table->setRowCount(int(m_samples.size()));
    for (int row = 0; row < int(m_samples.size()); ++row)
        SetRow(row, m_samples[size_t(row)]);
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_bFilling = false;
    UpdateControls();
}

void CSamplerMemoryPage::SetRow(int row, const SmdiSampleHeader& h) {
    const auto right = Qt::AlignRight;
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
        Cell(QString("%1 %2").arg(h.rootKey).arg(QString::fromStdString(NoteName(h.rootKey))), h.rootKey));
    m_table->setItem(row, ColFine, Cell(FineText(h.fineCents), h.fineCents, false, right));
}

void CSamplerMemoryPage::AddFoundRow(const SmdiSampleHeader& header) {
    // Only a first Refresh fills the table as it goes: a later one keeps the last whole table until it ends.
    if (m_bListed) return;
    m_samples.push_back(header);
    m_bFilling = true;
    m_table->setSortingEnabled(false);
    const int row = m_table->rowCount();
    m_table->setRowCount(row + 1);
    SetRow(row, header);
    m_table->setSortingEnabled(true);
    m_bFilling = false;
}

// Takes complete lists only: its callers check Completed() first, since a partial list would make
// samples seem gone. Pointers from Find() into the old list end here.
void CSamplerMemoryPage::TakeList(std::vector<SmdiSampleHeader> samples) {
    m_samples = std::move(samples);
    m_bListed = true;
    m_bStale = false;
    m_listedAt = QDateTime::currentDateTime();
    FillTable();
    UpdateAge();
}

void CSamplerMemoryPage::MarkStale() {
    // Without a list there is nothing that could be out of date, so the mark stays off until a
    // first read has completed.
    m_bStale = m_bListed;
    UpdateAge();
}

// Called after each change of m_bListed, m_bStale or m_listedAt. A list read at 14:05 shows "as of
// 14:05 (may be out of date)" once it is stale.
void CSamplerMemoryPage::UpdateAge() {
    m_age->setVisible(m_bListed && m_bStale);
    m_age->setText(QString("as of %1 (may be out of date)").arg(m_listedAt.toString("HH:mm")));
}

// A list read earlier is marked at once and read again when the page is next in view, which may be
// now. A page that has not been read yet stays as it is and waits for Refresh.
void CSamplerMemoryPage::OnSamplerChanged() {
    MarkStale();
    m_bReadWhenShown = m_bListed;
    if (isVisible()) ReadAgainIfDue();
}

void CSamplerMemoryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateControls(); // the sampler may be on MIDI now, or no longer
    ReadAgainIfDue();
}

void CSamplerMemoryPage::ReadAgainIfDue() {
    if (!m_bReadWhenShown || IsBusy() || m_pApp->MidiSampler()) return;
    // Without a sampler the table keeps its mark; Refresh then says what to do.
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    if (port == nullptr || search == nullptr || !search->IsSamplerIdentified(*port)) return;
    m_bReadWhenShown = false;
    OnRefresh();
}

// The pointer leads into m_samples and holds until TakeList() replaces the list, so code that runs
// later must copy what it needs. Null means that the list has no such number.
const SmdiSampleHeader* CSamplerMemoryPage::Find(uint32_t number) const {
    for (const auto& h : m_samples)
        if (h.number == number) return &h;
    return nullptr;
}

uint32_t CSamplerMemoryPage::NumberOfRow(int row) const {
    const QTableWidgetItem* item = m_table->item(row, ColNumber);
    // Gives 0 for a row without a number cell. The callers pass the result to Find(), so a number
    // the list does not hold is dropped there.
    return item ? item->data(kNumberRole).toUInt() : 0;
}

std::vector<uint32_t> CSamplerMemoryPage::SelectedNumbers() const {
    std::vector<uint32_t> numbers;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        if (Find(NumberOfRow(index.row())) != nullptr) numbers.push_back(NumberOfRow(index.row()));
    // Sorted by number, so the work does not depend on how the table is sorted: rows 12, 3 and 7
    // chosen in a table sorted by name give 3, 7, 12.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
