#pragma once

#include <vector>

#include <QGroupBox>

class QPushButton;

// "Erase": the chosen row, the invalid entries, all of them.
class CEraseGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit CEraseGroup(QWidget* parent = nullptr);

    // The row Erase Nr acts on (-1: none); the button names it.
    void ShowEraseRow(int row);
    void Enable(bool tools, bool eraseRow);
    std::vector<QWidget*> FocusChain() const;

  signals:
    void eraseRowClicked();
    void eraseInvalidClicked();
    void eraseAllClicked();

  private:
    QPushButton* m_btnEraseRow = nullptr;
    QPushButton* m_btnEraseInvalid = nullptr;
    QPushButton* m_btnEraseAll = nullptr;
};
