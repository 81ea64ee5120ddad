#include "ui/pages/memory/CMemoryTable.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>

CMemoryTable::CMemoryTable(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // One Tab stop, as the transfer list: the arrows move between cells.
    setTabKeyNavigation(false);
    // Rows and headers as the transfer list has them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CMemoryTable::startDrag(Qt::DropActions) {
    QMimeData* data = m_makeDragData ? m_makeDragData() : nullptr;
    if (data == nullptr) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The files lie in a folder of our own, so the file manager may move them out of it.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (m_dragEnded) m_dragEnded(action);
}
