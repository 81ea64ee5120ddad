// The controls of the Sample Transfer page and their arrangement.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "samples/CSampleList.h"
#include "ui/pages/transfer/CKeymapView.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/TransferCaptions.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/pages/transfer/CTransferNumbering.h"
#include "ui/pages/transfer/CWaveformView.h"
#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"

namespace {

// One entry of the table below. The header text is decoded as Latin-1 in setupColumns, so
// characters beyond that set would come out wrong.
struct ColumnSpec {
    const char* header;
    int width;
};

// Headers and widths of the 16 columns; a column's sub-item is its index.
const ColumnSpec kColumns[16] = {
    {"Nr.", 30},   {"Name", 100}, {"Ro", 30},  {"Key", 40},   {"Fine", 45}, {"Kn", 30},
    {"kHz", 35},   {"C", 20},     {"Bit", 25}, {"L", 20},     {"V", 20},    {"Sec", 35},
    {"kByte", 45}, {"Lo", 30},    {"Hi", 30},  {"Path", 500},
};

// Shared by the text and icon buttons. The text is passed on as it is, so an & in it marks the Alt
// key.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog Qt makes push buttons auto-default, and Enter could then press one while the
    // focus is in an edit field. Turning it off rules that out wherever the page is placed.
    button->setAutoDefault(false);
    return button;
}

// Builds on MakeButton with an empty caption. The tooltip text doubles as the accessible name, so
// the button can be named even while it shows only its icon; setupUi also takes its first caption
// from there.
QPushButton* MakeIconButton(QWidget* parent, const char* name, const char* icon, QSize iconSize,
                            const char* toolTip) {
    auto* button = MakeButton(parent, name, QString());
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(iconSize);
    button->setToolTip(QString::fromLatin1(toolTip));
    button->setAccessibleName(QString::fromLatin1(toolTip));
    return button;
}

// The caption may carry an & for its Alt key, as "Only White &Keys" does.
QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* text) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
    radio->setObjectName(QString::fromLatin1(name));
    // Every radio is a group of its own; the handlers check and uncheck the partners.
    radio->setAutoExclusive(false);
    return radio;
}

// A centred field for a short value. Notes such as c#-2 and the step width share this size, so the
// fields line up in one grid column.
CValueEdit* MakeNoteEdit(QWidget* parent, const char* name) {
    auto* edit = new CValueEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignCenter);
    // Four digits in the field's current font plus 14 pixels for frame and margins. The width is
    // measured once, here, and does not follow a later change of font.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    return edit;
}

// Creates and names the control only. It is not tied to its edit field here; the two just stand
// side by side in the grid.
CSpinButtonCtrl* MakeSpin(QWidget* parent, const char* name) {
    auto* spin = new CSpinButtonCtrl(parent);
    spin->setObjectName(QString::fromLatin1(name));
    return spin;
}

} // namespace

// Builds the whole page once: first the widgets, block by block, then the outer layout, and last
// the columns and the tab order, which need the finished widgets. m_pApp must be set before,
// because the numbering row receives it. A second call would create a second set of controls, and
// Qt refuses a second layout on the same widget.
void CSampleTransferPage::setupUi() {
    // Top row: the intake buttons, the key hint and the two tools; each tool says what it does beside its
    // icon.
    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    m_btnOpenFiles =
        MakeIconButton(this, "btnOpenFiles", ":/icons/open-files.svg", QSize(icon, icon), "Open Wav Files");
    m_btnOpenFolder = MakeIconButton(this, "btnOpenFolder", ":/icons/open-folder.svg", QSize(icon, icon),
                                     "Open Complete Folder");
    m_btnAutoMap = MakeIconButton(this, "btnAutoMap", ":/icons/auto-map.svg", QSize(icon, icon), "Auto Map");
    m_btnAutoTune =
        MakeIconButton(this, "btnAutoTune", ":/icons/auto-tune.svg", QSize(icon, icon), "Auto Tune");
    // The tooltips keep the plain words, while the captions set further down repeat them with an &
    // for the Alt key. The height follows the style's icon size: icons of 24 pixels give buttons
    // at least 36 high.
    for (QPushButton* b : {m_btnOpenFiles, m_btnOpenFolder, m_btnAutoMap, m_btnAutoTune}) {
        b->setText(b->toolTip());
        b->setMinimumHeight(icon + 12);
    }
    // Alt keys: one per button and group of the page, none used by the menus (D, E) or by the
    // Sampler Memory page (R, C, A, D) where the words allow it.
    m_btnOpenFiles->setText(QStringLiteral("Open &Wav Files"));
    // The & marks the Alt key: W, O, M and U for the four buttons. A new caption on this page has
    // to avoid these letters.
    m_btnOpenFolder->setText(QStringLiteral("&Open Complete Folder"));
    m_btnAutoMap->setText(QStringLiteral("Auto &Map"));
    m_btnAutoTune->setText(QStringLiteral("A&uto Tune"));
    // The text with 888 also serves as a measure: its second line is the longer one, and the
    // minimum width below is taken from it.
    m_ctlKeyHint = new QLabel(QStringLiteral("F2 = Play Sound Nr. 888\nF3 = Erase Sound Nr. 888"), this);
    m_ctlKeyHint->setObjectName(QStringLiteral("ctlKeyHint"));
    m_ctlKeyHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Room for both lines, so the top row keeps its height even when the hint holds less text.
    m_ctlKeyHint->setMinimumHeight(2 * m_ctlKeyHint->fontMetrics().height());
    m_ctlKeyHint->setMinimumWidth(
        m_ctlKeyHint->fontMetrics().horizontalAdvance(QStringLiteral("F3 = Erase Sound Nr. 888")));

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_btnOpenFiles);
    top->addWidget(m_btnOpenFolder);
    top->addSpacing(8);
    // The only stretch in this row. The hint takes the spare width and so pushes the two tools to
    // the right edge.
    top->addWidget(m_ctlKeyHint, 1);
    top->addWidget(m_btnAutoMap);
    top->addWidget(m_btnAutoTune);

    m_listSamples = new CSampleListCtrl(this);
    m_listSamples->setObjectName(QStringLiteral("listSamples"));
    // At least four rows' worth of height. The column header comes out of the same space, so
    // slightly fewer than four rows are visible at the smallest size.
    m_listSamples->setMinimumHeight(m_listSamples->verticalHeader()->defaultSectionSize() * 4);

    // The pictures under the list: the keyboard with the key ranges, and the selected sample's waveform.
    m_keymap = new CKeymapView(this);
    m_waveform = new CWaveformView(this);
    // A splitter gives each direct child a pane of its own. This container makes the keyboard and
    // the waveform one pane, so a single handle divides the list from both; inside it they share
    // the height equally.
    auto* pictures = new QWidget(this);
    pictures->setObjectName(QStringLiteral("pictures"));
    auto* picturesLayout = new QVBoxLayout(pictures);
    picturesLayout->setContentsMargins(0, 0, 0, 0);
    picturesLayout->setSpacing(4);
    picturesLayout->addWidget(m_keymap, 1);
    picturesLayout->addWidget(m_waveform, 1);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("listSplitter"));
    // Without this, dragging the handle far enough would fold the list or the pictures away
    // completely. Now a pane stops at its minimum size.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_listSamples);
    m_splitter->addWidget(pictures);
    // Equal factors let both panes grow when the page gets taller, instead of one taking all the
    // new height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);

    // "Allocate Root Notes".
    m_grpAllocate = new QGroupBox(QStringLiteral("&Allocate Root Notes"), this);
    m_grpAllocate->setObjectName(QStringLiteral("grpAllocate"));
    m_btnRenumber = MakeButton(m_grpAllocate, "btnRenumber", QStringLiteral("Renumber - Start Note = c#-2"));
    m_btnResetAll =
        MakeButton(m_grpAllocate, "btnResetAll", QStringLiteral("Reset All - Initial Note = c#-2"));
    // Left-aligned text keeps the start of the caption in place when its end changes length.
    // Expanding makes both buttons fill the first grid column, and Fixed holds their height.
    for (QPushButton* b : {m_btnRenumber, m_btnResetAll}) {
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 3px 6px; }"));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_editStartNote = MakeNoteEdit(m_grpAllocate, "editStartNote");
    m_editStep = MakeNoteEdit(m_grpAllocate, "editStep");
    m_editResetNote = MakeNoteEdit(m_grpAllocate, "editResetNote");
    m_spinStartNote = MakeSpin(m_grpAllocate, "spinStartNote");
    m_spinStep = MakeSpin(m_grpAllocate, "spinStep");
    m_spinResetNote = MakeSpin(m_grpAllocate, "spinResetNote");
    m_radWhiteKeys = MakeRadio(m_grpAllocate, "radWhiteKeys", "Only White &Keys");
    // A dynamic property: Qt stores it on the button but does nothing with it by itself. The value
    // is a piece of the button's caption, here "ber" in "Renumber" and below "Initial" in "Initial
    // Note", so caption and value have to be changed together.
    m_btnRenumber->setProperty("mnemonicBefore", QStringLiteral("ber"));
    m_btnResetAll->setProperty("mnemonicBefore", QStringLiteral("Initial"));
    m_radStep = MakeRadio(m_grpAllocate, "radStep", "Step");
    auto* radios = new QHBoxLayout;
    radios->setSpacing(8);
    radios->addWidget(m_radWhiteKeys);
    radios->addWidget(m_radStep);
    radios->addStretch(1);
    // Three rows of action, value and spin control: start note, step, reset note. The two radios
    // share the first cell of the middle row, next to the step they relate to.
    auto* allocate = new QGridLayout(m_grpAllocate);
    allocate->setHorizontalSpacing(3);
    allocate->setVerticalSpacing(4);
    allocate->addWidget(m_btnRenumber, 0, 0);
    allocate->addWidget(m_editStartNote, 0, 1);
    allocate->addWidget(m_spinStartNote, 0, 2);
    allocate->addLayout(radios, 1, 0);
    allocate->addWidget(m_editStep, 1, 1);
    allocate->addWidget(m_spinStep, 1, 2);
    allocate->addWidget(m_btnResetAll, 2, 0);
    allocate->addWidget(m_editResetNote, 2, 1);
    allocate->addWidget(m_spinResetNote, 2, 2);

    // "Sort".
    m_grpSort = new QGroupBox(QStringLiteral("&Sort"), this);
    m_grpSort->setObjectName(QStringLiteral("grpSort"));
    m_btnSort = MakeButton(m_grpSort, "btnSort", QStringLiteral("Sort Samples:\nInvalid first"));
    // The caption has two lines, so the height is two font lines plus 10 pixels: a font 16 pixels
    // high gives 42.
    m_btnSort->setMinimumHeight(2 * m_btnSort->fontMetrics().height() + 10);
    m_btnSort->setProperty("mnemonicBefore", QStringLiteral("ples"));
    m_radSortName = MakeRadio(m_grpSort, "radSortName", "Name");
    m_radSortRoot = MakeRadio(m_grpSort, "radSortRoot", "Root");
    m_radSortInvalid = MakeRadio(m_grpSort, "radSortInvalid", "Invalid / Reverse");
    auto* sortKeys = new QHBoxLayout;
    sortKeys->setSpacing(8);
    sortKeys->addWidget(m_radSortName);
    sortKeys->addWidget(m_radSortRoot);
    sortKeys->addStretch(1);
    auto* sort = new QVBoxLayout(m_grpSort);
    sort->setSpacing(4);
    sort->addWidget(m_btnSort);
    sort->addLayout(sortKeys);
    sort->addWidget(m_radSortInvalid);
    // Takes up any height beyond what the controls need, so they stay together at the top.
    sort->addStretch(1);

    // "Erase".
    m_grpErase = new QGroupBox(QStringLiteral("E&rase"), this);
    m_grpErase->setObjectName(QStringLiteral("grpErase"));
    m_btnEraseRow = MakeButton(m_grpErase, "btnEraseRow", QStringLiteral(" Erase Nr. 888"));
    m_btnEraseRow->setProperty("mnemonicBefore", QStringLiteral("Nr"));
    m_btnEraseInvalid = MakeButton(m_grpErase, "btnEraseInvalid", QStringLiteral(" Erase In&valid"));
    m_btnEraseAll = MakeButton(m_grpErase, "btnEraseAll", QStringLiteral(" Erase A&ll"));
    auto* erase = new QVBoxLayout(m_grpErase);
    erase->setSpacing(4);
    erase->addWidget(m_btnEraseRow);
    erase->addWidget(m_btnEraseInvalid);
    erase->addWidget(m_btnEraseAll);
    erase->addStretch(1);
    // Measured with four digits, one more than the caption starts with, so the button does not
    // change its width as the row number grows.
    m_btnEraseRow->setMinimumWidth(
        m_btnEraseRow->fontMetrics().horizontalAdvance(QStringLiteral("Erase Nr: 8888")) + 20);
    // Maximum caps each group's height at its size hint. Spare height of the page therefore goes
    // to the list and the pictures, not to empty space in the groups.
    for (QGroupBox* g : {m_grpAllocate, m_grpSort, m_grpErase})
        g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // The width is shared 3:2:1 as long as each group gets its minimum. At 612 pixels the two gaps
    // take 12, and the remaining 600 split into 300, 200 and 100.
    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    groups->addWidget(m_grpAllocate, 3);
    groups->addWidget(m_grpSort, 2);
    groups->addWidget(m_grpErase, 1);

    // Transfer, and in its place while a batch runs: the two bars, their labels and Cancel.
    m_btnTransfer = MakeButton(this, "btnTransfer", QStringLiteral("Transfer 4 Sample(s) to Yamaha A5000"));
    // Not a default button: on a page that only draws the focus outline for it all the time, so the
    // focus could not be seen on it. The bold caption keeps it the main button.
    QFont bold = m_btnTransfer->font();
    // The button's own font was copied, so only the weight changes and family and size stay as
    // they were.
    bold.setBold(true);
    m_btnTransfer->setFont(bold);
    m_btnTransfer->setProperty("mnemonicBefore", QStringLiteral("Transfer"));
    // Cancel has the same minimum height. The two bars need 15 + 3 + 15 = 33 pixels, less than 38,
    // so the bars alone do not make this part of the page taller when they replace the button.
    m_btnTransfer->setMinimumHeight(38);
    m_ctlPacketProgress = new QProgressBar(this);
    m_ctlPacketProgress->setObjectName(QStringLiteral("ctlPacketProgress"));
    m_ctlTotalProgress = new QProgressBar(this);
    m_ctlTotalProgress->setObjectName(QStringLiteral("ctlTotalProgress"));
    // The range is 0 to 100, so progress has to be scaled to percent before it is set. The bars
    // start both hidden and disabled, two separate states: showing one does not enable it. Their
    // text is off because the labels beside them carry the figures.
    for (QProgressBar* bar : {m_ctlPacketProgress, m_ctlTotalProgress}) {
        bar->setTextVisible(false);
        bar->setFixedHeight(15);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setEnabled(false);
        bar->hide();
    }
    m_ctlPacketLabel = new QLabel(QStringLiteral("Paket:"), this);
    m_ctlPacketLabel->setObjectName(QStringLiteral("ctlPacketLabel"));
    m_ctlTotalLabel = new QLabel(QStringLiteral("Total:"), this);
    m_ctlTotalLabel->setObjectName(QStringLiteral("ctlTotalLabel"));
    // Width for two five-digit counts. Without this reserve each additional digit would widen the
    // label and shorten the bar next to it.
    for (QLabel* label : {m_ctlPacketLabel, m_ctlTotalLabel}) {
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Packet: 00000/00000")) +
                               6);
        label->hide();
    }
    // Cancel shows only while the batch runs, when Erase Nr (the other N) is locked.
    m_btnCancel = MakeButton(this, "btnCancel", QStringLiteral("Ca&ncel"));
    // The red round button with a white cross, drawn for every size and scale.
    m_btnCancel->setIcon(QIcon(QStringLiteral(":/icons/state-red.svg")));
    m_btnCancel->setIconSize(QSize(24, 24));
    m_btnCancel->setFlat(true);
    m_btnCancel->setMinimumHeight(38);
    m_btnCancel->hide();

    // Its constructor creates the child controls, so it has to run before setupTabOrder looks for
    // them.
    m_pNumbering = new CTransferNumbering(m_pApp, this);

    auto* transfer = new QGridLayout;
    transfer->setHorizontalSpacing(8);
    transfer->setVerticalSpacing(3);
    // Transfer covers all the cells that the bars, labels and Cancel use. The grid allows such an
    // overlap and hidden widgets take no part in it, so one set must be hidden whenever the other
    // is shown; otherwise they are drawn over each other.
    transfer->addWidget(m_btnTransfer, 0, 0, 2, 3);
    transfer->addWidget(m_ctlPacketProgress, 0, 0);
    transfer->addWidget(m_ctlTotalProgress, 1, 0);
    transfer->addWidget(m_ctlPacketLabel, 0, 1);
    transfer->addWidget(m_ctlTotalLabel, 1, 1);
    transfer->addWidget(m_btnCancel, 0, 2, 2, 1);
    // The spare width goes to the bars, while the labels and Cancel keep their own width.
    transfer->setColumnStretch(0, 1);

    // What just happened: the end of a batch, files that could not be read, a waiting sampler.
    m_ctlStatus = new QLabel(this);
    m_ctlStatus->setObjectName(QStringLiteral("ctlStatus"));
    // By default a label guesses whether its text is rich text. Plain text shows a file name
    // containing angle brackets as it is.
    m_ctlStatus->setTextFormat(Qt::PlainText);
    m_ctlStatus->setMinimumWidth(1);
    // A long note (what an instrument file held that the sampler cannot) wraps instead of being cut at
    // the window's edge; the line grows as it needs.
    m_ctlStatus->setWordWrap(true);
    // With Ignored a long note cannot force the window wider. Height for width has to be switched
    // on again because a new policy starts without it; the layout then asks how many lines the
    // text needs at the actual width.
    QSizePolicy statusPolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    statusPolicy.setHeightForWidth(true);
    m_ctlStatus->setSizePolicy(statusPolicy);
    // An empty status still occupies one line, so the page does not jump when the first short note
    // appears.
    m_ctlStatus->setMinimumHeight(m_ctlStatus->fontMetrics().height());
    m_ctlStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(5);
    page->addLayout(top);
    // The splitter alone has a stretch factor here, so it receives the height that the other rows
    // leave.
    page->addWidget(m_splitter, 1);
    page->addLayout(groups);
    page->addWidget(m_pNumbering);
    page->addLayout(transfer);
    page->addWidget(m_ctlStatus);

    setupColumns();
    setupTabOrder();
}

void CSampleTransferPage::setupColumns() {
    for (int i = 0; i < 16; ++i)
        m_listSamples->InsertColumn(i, QString::fromLatin1(kColumns[i].header), kColumns[i].width);
    for (int column : {4, 5})
        if (QTableWidgetItem* header = m_listSamples->horizontalHeaderItem(column))
            header->setToolTip(QString::fromUtf8(FineToolTip()));
    // The path takes the room the other columns leave, cut in the middle (its tooltip has all of it).
    m_listSamples->setTextElideMode(Qt::ElideMiddle);
    m_listSamples->horizontalHeader()->setSectionResizeMode(15, QHeaderView::Stretch);
    m_listSamples->horizontalHeader()->setMinimumSectionSize(m_listSamples->ScaledWidth(20));
}

// Links the widgets pair by pair, each call placing the second right after the first, so the calls
// must run from front to back. The spin controls and the waveform are not part of this chain.
void CSampleTransferPage::setupTabOrder() {
    const std::initializer_list<QWidget*> order = {
        m_btnOpenFiles, m_btnOpenFolder,  m_btnAutoMap,    m_btnAutoTune,     m_listSamples,
        m_keymap,       m_btnRenumber,    m_editStartNote, m_radWhiteKeys,    m_radStep,
        m_editStep,     m_btnResetAll,    m_editResetNote, m_btnSort,         m_radSortName,
        m_radSortRoot,  m_radSortInvalid, m_btnEraseRow,   m_btnEraseInvalid, m_btnEraseAll};
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        // The first widget has no predecessor. After the loop previous holds Erase All, where the
        // numbering row is joined on.
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    // Where the samples go is chosen before Transfer is reached.
    for (QWidget* w : m_pNumbering->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Skips children that Tab does not stop at, such as the plain label. A start number field
        // that is hidden is linked all the same: Tab passes over it until it is shown.
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        setTabOrder(previous, w);
        previous = w;
    }
    setTabOrder(previous, m_btnTransfer);
    // Only one of the two is meant to be visible at a time, and Tab passes over the hidden one.
    setTabOrder(m_btnTransfer, m_btnCancel);
}
