#pragma once

#include <functional>

#include <QTableWidget>

class QMimeData;

// The table of the Sampler Memory page. Dragging selected rows out hands a file manager the samples as
// WAV files; the page makes the data (and starts receiving the samples). The rows never leave the table,
// whatever the drop target does with the files.
class CMemoryTable : public QTableWidget {
    Q_OBJECT
  public:
    CMemoryTable(int rows, int columns, QWidget* parent = nullptr);

    // Null: nothing to drag.
    std::function<QMimeData*()> m_makeDragData;
    // How the drag ended (Qt::IgnoreAction: dropped nowhere, or refused).
    std::function<void(Qt::DropAction)> m_dragEnded;

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
