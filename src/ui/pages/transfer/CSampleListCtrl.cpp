#include "ui/pages/transfer/CSampleListCtrl.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "samples/CSampleList.h"
#include "samples/ISampleListSink.h"
#include "ui/pages/transfer/FileIntake.h"
#include "ui/pages/transfer/TransferCaptions.h"

namespace {

const char* const kHintLines[] = {
    "Simply drag & drop wave files in this field ",
    "Root Keys (Ro) and sample names are editable !",
    "It may be useful to register source sample:",
    "Low=Orig / High=Orig",
};

} // namespace

CSampleListCtrl::CSampleListCtrl(QWidget* parent) : QTableWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The widths were made for a font whose digits are 6 pixels wide; wider digits widen the columns
    // by the same ratio, so that texts such as "+12.50" are not cut.
    m_dWidthScale = std::max(1.0, fontMetrics().horizontalAdvance(QStringLiteral("0123456789")) / 60.0);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    viewport()->setAcceptDrops(false);

    m_edit = new CInPlaceEdit(viewport());
    m_edit->hide();
    connect(m_edit, &CInPlaceEdit::listKey, this, [this](int key) { HandleKey(key, nullptr); });
    connect(this, &QTableWidget::itemSelectionChanged, this, &CSampleListCtrl::OnSelectionChanged);
    connect(m_edit, &CInPlaceEdit::focusLost, this, [this] {
        if (IsEditing() && !m_bEnding) EndEdit(true);
    });
}

CSampleListCtrl::~CSampleListCtrl() {
    // The editor goes after this part of the list; what it sends then has no one to go to.
    m_edit->disconnect(this);
}

void CSampleListCtrl::Initialize(unsigned accept, ISampleListSink* sink) {
    m_pSink = sink;
    m_dwAccept = accept;
    viewport()->setAcceptDrops((accept & 0x01) != 0);
}

void CSampleListCtrl::AddEditableColumn(int subItem, int min, int max, bool numeric, int maxChars) {
    m_editColumns.push_back(EditableColumn{subItem, min, max, numeric, maxChars});
}

void CSampleListCtrl::InsertColumn(int index, const QString& header, int width) {
    if (columnCount() <= index) setColumnCount(index + 1);
    auto* item = new QTableWidgetItem(header);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalHeaderItem(index, item);
    // The widths are part of the page's look; the dividers cannot be dragged.
    horizontalHeader()->setSectionResizeMode(index, QHeaderView::Fixed);
    setColumnWidth(index, ScaledWidth(width));
    if (int(m_baseWidths.size()) <= index) m_baseWidths.resize(index + 1, 0);
    m_baseWidths[index] = ScaledWidth(width);
}

void CSampleListCtrl::FitColumnsToTexts() {
    constexpr int kNameColumn = 1;
    const int last = columnCount() - 1; // the path stretches
    const QFontMetrics cells(font());
    const QFontMetrics header(horizontalHeader()->font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    for (int c = 0; c < last && c < int(m_baseWidths.size()); ++c) {
        if (c == kNameColumn) continue;
        int needed = m_baseWidths[c];
        if (const QTableWidgetItem* h = horizontalHeaderItem(c))
            needed = std::max(needed, header.horizontalAdvance(h->text()) + margin);
        for (int r = 0; r < rowCount(); ++r)
            if (const QTableWidgetItem* cell = item(r, c))
                needed = std::max(needed, cells.horizontalAdvance(cell->text()) + margin);
        if (columnWidth(c) != needed) setColumnWidth(c, needed);
    }
}

int CSampleListCtrl::ScaledWidth(int width) const {
    return int(std::lround(width * m_dWidthScale));
}

void CSampleListCtrl::DeleteAllRows() {
    // The rows go away under the editor: what it holds belongs to a row that no longer exists.
    EndEdit(false);
    setRowCount(0);
}

int CSampleListCtrl::InsertRow(int row, const std::string& cell0) {
    if (row < 0 || row > rowCount()) return -1;
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, c, item);
    }
    if (columnCount() > 0) item(row, 0)->setText(QString::fromStdString(cell0));
    return row;
}

bool CSampleListCtrl::SetCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    QTableWidgetItem* cell = item(row, column);
    if (!cell) return false;
    cell->setText(QString::fromStdString(text));
    // The path is cut to the column; the tooltip has all of it.
    if (column == columnCount() - 1 && columnCount() == 16) cell->setToolTip(cell->text());
    // Fine and Kn say what their sign means, unless the row has a tip of its own.
    if ((column == 4 || column == 5) && columnCount() == 16 && cell->toolTip().isEmpty())
        cell->setToolTip(QString::fromUtf8(FineToolTip()));
    return true;
}

void CSampleListCtrl::SetCellTip(int row, int column, const std::string& text) {
    if (QTableWidgetItem* cell = row >= 0 && column >= 0 ? item(row, column) : nullptr)
        cell->setToolTip(QString::fromStdString(text));
}

void CSampleListCtrl::HideHints() {
    if (m_bHideHints) return;
    m_bHideHints = true;
    viewport()->update();
}

QString CSampleListCtrl::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CSampleListCtrl::paintEvent(QPaintEvent* e) {
    QTableWidget::paintEvent(e);
    if (!m_bHideHints) PaintHints();
}

void CSampleListCtrl::PaintHints() {
    QPainter painter(viewport());
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QFontMetrics metrics(font);
    const QRect client = viewport()->rect();
    const int height = metrics.height();
    int y = (client.bottom() + 1 - client.top() - height) / 2;
    for (const char* line : kHintLines) {
        const QString text = QString::fromUtf8(line);
        const int x = (client.right() + 1 - metrics.horizontalAdvance(text) - client.left()) / 2;
        painter.drawText(QRect(x, y, metrics.horizontalAdvance(text) + 2, height),
                         Qt::AlignLeft | Qt::AlignTop, text);
        y += height;
    }
}

void CSampleListCtrl::dragEnterEvent(QDragEnterEvent* e) {
    // The drag-over test decides; a drag without a file list is refused at once.
    if ((m_dwAccept & 0x01) && isEnabled() && e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CSampleListCtrl::dragMoveEvent(QDragMoveEvent* e) {
    std::vector<std::string> paths;
    if ((m_dwAccept & 0x01) && isEnabled() && DroppedWavePaths(e->mimeData(), paths)) {
        e->acceptProposedAction();
    } else {
        e->ignore();
        // The drop will not happen: the status line says why while the files are held over the list.
        if (m_dwAccept & 0x01) emit dropRefused(RefusalReason(e->mimeData()));
    }
}

QString CSampleListCtrl::RefusalReason(const QMimeData* mime) const {
    if (!isEnabled()) return QStringLiteral("Files cannot be added while samples are being sent");
    if (!mime || !mime->hasUrls()) return QStringLiteral("Only files can be dropped here");
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return QStringLiteral("Not taken: %1 is not a file on this computer").arg(url.toString());
        const QString path = url.toLocalFile();
        if (!IsWaveFileName(path))
            return QStringLiteral("Not taken: %1 is not a .wav file (only WAV files can be dropped)")
                .arg(QFileInfo(path).fileName());
    }
    return QStringLiteral("Not taken: only WAV files can be dropped");
}

void CSampleListCtrl::dropEvent(QDropEvent* e) {
    std::vector<std::string> paths;
    if (!(m_dwAccept & 0x01) || !isEnabled() || !m_pSink || !DroppedWavePaths(e->mimeData(), paths)) {
        e->ignore();
        if (m_dwAccept & 0x01) emit dropRefused(RefusalReason(e->mimeData()));
        return;
    }
    e->acceptProposedAction();
    m_pSink->AddFiles(paths);
}
