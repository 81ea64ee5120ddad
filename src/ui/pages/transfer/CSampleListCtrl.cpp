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

// Keys the cell editor leaves to the list.
bool IsListKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
        return true;
    default:
        return false;
    }
}

bool IsCommitKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

const char* const kHintLines[] = {
    "Simply drag & drop wave files in this field ",
    "Root Keys (Ro) and sample names are editable !",
    "It may be useful to register source sample:",
    "Low=Orig / High=Orig",
};

} // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : CValueEdit(parent) {
    setObjectName(QStringLiteral("cellEditor"));
    setFrame(false);
}

bool CInPlaceEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // These keys belong to the list, not to a menu shortcut or the edit's own undo of Escape.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (IsListKey(ke->key()) || IsCommitKey(ke->key())) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        if (IsCommitKey(key)) {
            emit listKey(Qt::Key_Down);
            return true;
        }
        if (IsListKey(key)) {
            emit listKey(key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key);
            return true;
        }
    }
    return CValueEdit::event(e);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e) {
    CValueEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason) emit focusLost();
}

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

const EditableColumn* CSampleListCtrl::FindColumn(int subItem) const {
    for (const EditableColumn& c : m_editColumns)
        if (c.nSubItem == subItem) return &c;
    return nullptr;
}

void CSampleListCtrl::EditLabel(int row) {
    const int subItem = m_nNextSubItem;
    m_nNextSubItem = 0;
    if (IsEditing()) EndEdit(true);
    if (row < 0 || row >= rowCount()) return;
    if (subItem == 0) {
        // No column chosen (F4 without an edit): the row is only chosen, nothing is opened.
        m_nEditItem = row;
        selectRow(row);
        if (m_pSink) m_pSink->OnItemSelected(row);
        return;
    }
    BeginEdit(row, subItem);
}

void CSampleListCtrl::BeginEdit(int row, int subItem) {
    const EditableColumn* column = FindColumn(subItem);
    if (!column) return;
    m_nEditItem = row;
    m_nEditSubItem = subItem;
    setCurrentCell(row, subItem);
    scrollToItem(item(row, subItem));

    m_edit->setMaxLength(column->nMaxChars > 0 ? column->nMaxChars : 32767);
    m_edit->SetMin(column->nMin);
    m_edit->SetMax(column->nMax);
    m_edit->SetNumeric(column->bNumeric);
    m_edit->setText(CellText(row, subItem));
    PlaceEditor();
    m_edit->show();
    m_edit->raise();
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
    if (m_pSink) m_pSink->OnItemSelected(row);
}

void CSampleListCtrl::PlaceEditor() {
    if (!IsEditing()) return;
    const QTableWidgetItem* cell = item(m_nEditItem, m_nEditSubItem);
    if (!cell) return;
    m_edit->setGeometry(visualItemRect(cell).adjusted(1, 1, -1, -1));
}

void CSampleListCtrl::EndEdit(bool commit) {
    if (!IsEditing() || m_bEnding) return;
    m_bEnding = true;
    const int row = m_nEditItem;
    const int subItem = m_nEditSubItem;
    if (commit && row >= 0 && row < rowCount()) {
        const std::string text = m_edit->Validate().toStdString();
        SetCell(row, subItem, text);
        CellUpdate results[4];
        if (m_pSink) m_pSink->OnCellEdited(row, subItem, text, results);
        if (results[0].column > 0)
            for (int i = 0; i < 3; ++i)
                if (results[i].column >= 0) SetCell(row, results[i].column, results[i].text);
    }
    const bool hadFocus = m_edit->hasFocus();
    m_nEditSubItem = 0;
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    m_edit->hide();
    m_bEnding = false;
}

void CSampleListCtrl::HandleKey(int key, QKeyEvent* original) {
    const int count = rowCount();
    auto standard = [&] {
        if (original) {
            QTableWidget::keyPressEvent(original);
        } else {
            QKeyEvent synthetic(QEvent::KeyPress, key, Qt::NoModifier);
            QTableWidget::keyPressEvent(&synthetic);
        }
    };
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab toggles between "Name" and "Ro" of the same row.
        if (m_nEditSubItem > 0 && m_nEditItem >= 0 && m_nEditItem < count) {
            m_nNextSubItem = m_nEditSubItem == 2 ? 1 : 2;
            EditLabel(m_nEditItem);
        }
        return;
    case Qt::Key_Up:
        standard();
        if (m_nEditSubItem > 0 && m_nEditItem > 0) {
            m_nNextSubItem = m_nEditSubItem;
            EditLabel(m_nEditItem - 1);
        }
        return;
    case Qt::Key_Down:
        standard();
        if (m_nEditSubItem > 0 && m_nEditItem < count - 1) {
            m_nNextSubItem = m_nEditSubItem;
            EditLabel(m_nEditItem + 1);
        } else if (m_nEditSubItem > 0) {
            // Enter or Escape on the last row: the edit is taken, there is no row to go on with.
            EndEdit(true);
        }
        return;
    case Qt::Key_F2:
        TakeHighlightedRow();
        if (m_pSink) m_pSink->OnPlayKey(m_nEditItem);
        return;
    case Qt::Key_F3: {
        TakeHighlightedRow();
        // What was typed is taken before the rows are rebuilt.
        const int subItem = m_nEditSubItem;
        EndEdit(true);
        const int next = m_pSink ? m_pSink->OnEraseKey(m_nEditItem, subItem) : 0;
        m_nNextSubItem = next;
        const int left = rowCount();
        if (next > 0 && left > 0) {
            if (m_nEditItem >= left) m_nEditItem = left - 1;
            EditLabel(m_nEditItem);
        } else {
            m_nNextSubItem = 0;
        }
        return;
    }
    case Qt::Key_F4: {
        TakeHighlightedRow();
        // The typed text is taken first, so the detected pitch is not overwritten by it afterwards.
        const int subItem = m_nEditSubItem;
        EndEdit(true);
        m_nNextSubItem = subItem;
        if (m_pSink) m_pSink->OnAutoTuneKey(m_nEditItem);
        EditLabel(m_nEditItem);
        return;
    }
    default:
        standard();
        return;
    }
}

bool CSampleListCtrl::StartEditFromKey(QKeyEvent* e) {
    // The row the user sees highlighted, as for the F keys.
    int row = HighlightedRow();
    if (row < 0) row = currentRow();
    if (IsEditing() || row < 0 || row >= rowCount() || m_editColumns.empty()) return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString typed = e->text();
    const bool printable = !typed.isEmpty() && typed.front().isPrint() && !typed.front().isSpace();
    if (!enter && !printable) return false;
    // The current column if it is editable, otherwise the name.
    int subItem = currentColumn();
    if (!FindColumn(subItem)) subItem = 1;
    const EditableColumn* column = FindColumn(subItem);
    if (!column) subItem = m_editColumns.front().nSubItem;
    if (printable && FindColumn(subItem)->bNumeric && !typed.front().isDigit()) return false;
    m_nNextSubItem = subItem;
    m_nEditItem = row;
    EditLabel(row);
    // What was typed replaces the cell's text, as in a spreadsheet.
    if (printable && IsEditing()) m_edit->setText(typed);
    return true;
}

int CSampleListCtrl::HighlightedRow() const {
    if (IsEditing()) return m_nEditItem;
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CSampleListCtrl::OnSelectionChanged() {
    // While an edit runs, BeginEdit has told the page already; an empty selection (the rows were
    // rebuilt) leaves the choice to the list, which clears it.
    if (IsEditing() || m_bEnding) return;
    const int row = HighlightedRow();
    if (row < 0) return;
    m_nEditItem = row;
    if (m_pSink) m_pSink->OnItemSelected(row);
}

void CSampleListCtrl::TakeHighlightedRow() {
    // The arrow keys move the highlight without an edit; the F keys act on what the user sees.
    const int row = HighlightedRow();
    if (row == m_nEditItem) return;
    m_nEditItem = row;
    if (row >= 0 && m_pSink) m_pSink->OnItemSelected(row);
}

void CSampleListCtrl::keyPressEvent(QKeyEvent* e) {
    if (StartEditFromKey(e)) return;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        HandleKey(e->key(), e);
        return;
    case Qt::Key_Delete: {
        // Delete erases the chosen row (the editor keeps Delete for its text); the row below is chosen next.
        const int row = HighlightedRow();
        if (e->modifiers() != Qt::NoModifier || row < 0 || !m_pSink) {
            QTableWidget::keyPressEvent(e);
            return;
        }
        TakeHighlightedRow();
        const int before = rowCount();
        m_pSink->OnEraseKey(row, 0);
        if (rowCount() < before && rowCount() > 0) {
            const int next = std::min(row, rowCount() - 1);
            setCurrentCell(next, 1);
            selectRow(next);
        }
        return;
    }
    default:
        QTableWidget::keyPressEvent(e);
    }
}

bool CSampleListCtrl::focusNextPrevChild(bool next) {
    if (IsEditing()) {
        HandleKey(Qt::Key_Tab, nullptr);
        return true;
    }
    return QTableWidget::focusNextPrevChild(next);
}

void CSampleListCtrl::mousePressEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    const int subItem = index.isValid() ? index.column() : 0;
    // "Nr." and the empty area take no clicks: no selection, no edit.
    if (subItem == 0) return;
    if (e->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(e);
        return;
    }
    if (row < 0 || (subItem == m_nEditSubItem && row == m_nEditItem)) {
        QTableWidget::mousePressEvent(e);
        return;
    }
    QTableWidget::mousePressEvent(e);
    if (FindColumn(subItem)) {
        m_nNextSubItem = subItem;
        m_nEditItem = row;
        EditLabel(row);
    }
}

void CSampleListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid() || index.column() == 0) return;
    QTableWidget::mouseDoubleClickEvent(e);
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
