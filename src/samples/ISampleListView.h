#pragma once

#include <string>

// What the transfer list tells the page and its list control. The core computes every text;
// a view only shows it.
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

    // Page controls driven by UpdateCounts and the erase selection.
    virtual void SetTransferCaption(const std::string& caption, bool enabled) = 0;
    virtual void SetEraseButton(const std::string& caption, bool enabled) = 0;
    virtual void SetKeyHint(const std::string& text) = 0;
};
