#pragma once

#include <string>
#include <vector>

// One (column, text) pair of a cell to redraw after an edit; column -1: nothing.
struct CellUpdate {
    int column = -1;
    std::string text;
};

// How the list control and its drop target call the page; its six operations.
class ISampleListSink {
  public:
    virtual ~ISampleListSink() = default;
    virtual void AddFiles(const std::vector<std::string>& paths) = 0;
    virtual void OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) = 0;
    virtual void OnItemSelected(int row) = 0;
    virtual void OnPlayKey(int row) = 0;
    virtual void OnAutoTuneKey(int row) = 0;
    virtual int OnEraseKey(int row, int column) = 0;
};
