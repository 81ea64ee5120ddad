// The cell editor of the sample list and the keys and clicks that move it.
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
