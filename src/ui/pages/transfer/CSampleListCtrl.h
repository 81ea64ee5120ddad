#pragma once

#include <string>
#include <vector>

#include <QTableWidget>

#include "ui/widgets/CValueEdit.h"

class ISampleListSink;
class QMimeData;

// A column that may be edited in place, with the rules of its editor.
struct EditableColumn {
    int nSubItem = 0;
    int nMin = 0;
    int nMax = 0;
    bool bNumeric = false;
    int nMaxChars = 0;
};

// The cell editor: a CValueEdit that hands the list's navigation keys to the list.
// Enter and Escape become Down, so both commit and move to the next row.
class CInPlaceEdit : public CValueEdit {
    Q_OBJECT
  public:
    explicit CInPlaceEdit(QWidget* parent = nullptr);

  signals:
    // Tab, Up, Down, F2 to F5 (Enter and Escape arrive as Down).
    void listKey(int key);
    void focusLost();

  protected:
    bool event(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// The sample list: shows the cell texts the page puts into it and nothing else, edits "Name" and "Ro"
// in place, routes F2/F3/F4 to the page and takes dropped WAV files. It reaches the page only through
// ISampleListSink.
class CSampleListCtrl : public QTableWidget {
    Q_OBJECT
  public:
    explicit CSampleListCtrl(QWidget* parent = nullptr);
    ~CSampleListCtrl() override;

    // Accept flags: bit 0x01 takes file drops.
    void Initialize(unsigned accept, ISampleListSink* sink);
    void AddEditableColumn(int subItem, int min, int max, bool numeric, int maxChars);
    // Header texts and fixed widths; a column's sub-item is its index.
    void InsertColumn(int index, const QString& header, int width);
    // A width of the column table in pixels of this font (never narrower than given).
    int ScaledWidth(int width) const;

    // The list half of ISampleListView (the page forwards these).
    void DeleteAllRows();
    int InsertRow(int row, const std::string& cell0);
    bool SetCell(int row, int column, const std::string& text);
    void SetCellTip(int row, int column, const std::string& text);
    void HideHints();

    QString CellText(int row, int column) const;
    // Widens the columns of numbers (all but Name and Path) to their widest text at the current font.
    void FitColumnsToTexts();

    // Starts editing row `row` in m_nNextSubItem (or the current sub-item); ends an edit in progress first.
    void EditLabel(int row);
    // Commits the edit in progress, if any (the editor's text is validated first).
    void EndEdit(bool commit = true);
    bool IsEditing() const { return m_nEditSubItem != 0; }
    CInPlaceEdit* Editor() const { return m_edit; }

    bool m_bHideHints = false;
    int m_nEditItem = -1;   // current row: argument of F2, F3 and F4
    int m_nEditSubItem = 0; // column being edited, 0 = none
    int m_nNextSubItem = 0; // column the next start of editing takes over, 0 = none

  signals:
    // A drop was turned away; the text says why.
    void dropRefused(const QString& reason);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool focusNextPrevChild(bool next) override;

  private:
    // Runs a key of the list's table (also the keys the editor hands over).
    void HandleKey(int key, QKeyEvent* original);
    // The highlighted row changed (a click on any cell, a key, the keymap): it becomes the chosen one.
    void OnSelectionChanged();
    void BeginEdit(int row, int subItem);
    // The row shown highlighted: the edited one, else the selected one; -1 for none.
    int HighlightedRow() const;
    // Makes the highlighted row the one F2, F3 and F4 act on.
    void TakeHighlightedRow();
    const EditableColumn* FindColumn(int subItem) const;
    void PlaceEditor();
    void PaintHints();
    // Enter or a typed character on a row: the edit opens in the current editable column.
    bool StartEditFromKey(QKeyEvent* e);
    QString RefusalReason(const QMimeData* mime) const;

    CInPlaceEdit* m_edit = nullptr;
    ISampleListSink* m_pSink = nullptr;
    unsigned m_dwAccept = 0;
    std::vector<EditableColumn> m_editColumns;
    bool m_bEnding = false;
    double m_dWidthScale = 1.0;
    std::vector<int> m_baseWidths; // the column table's widths, the least each column keeps
};
