#pragma once

#include <string>

// What the list counts for the Transfer button: its valid entries and their size, the invalid ones, and
// whether a batch may start (at least one entry, all of them valid).
struct ListCounts {
    int valid = 0;
    int invalid = 0;
    double kBytes = 0.0; // of the valid entries
    bool transferEnabled = false;
};

// The row keys the page may point out: none, or F2 / F3 / F4 on the chosen row.
enum class KeyHint { None, RowKeys };

// What the transfer list tells the page and its list control: the rows' cell texts and the list's
// state. The words of buttons and hints are the window's own.
class ISampleListView {
  public:
    virtual ~ISampleListView() = default;

    // The list control.
    virtual void DeleteAllRows() = 0;
    // Inserts a row at `row` and returns the index it got (InsertRow stops unless it equals `row`).
    virtual int InsertRow(int row, const std::string& cell0) = 0;
    // false: the control refused the cell.
    virtual bool SetCell(int row, int column, const std::string& text) = 0;
    virtual void HideHints() = 0;
    // A note on one cell (a tooltip); "" takes it away. Views without tips ignore it.
    virtual void SetCellTip(int /*row*/, int /*column*/, const std::string& /*text*/) {}

    // The list's state after a change. Views that show none of it ignore it.
    virtual void ShowCounts(const ListCounts& /*counts*/) {}
    // The row Erase Nr and F3 act on; -1: none is chosen since the list last changed.
    virtual void ShowEraseRow(int /*row*/) {}
    virtual void ShowKeyHint(KeyHint /*hint*/) {}
};
