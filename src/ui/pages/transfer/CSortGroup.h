#pragma once

#include <vector>

#include <QGroupBox>

#include "samples/SampleSorting.h"

class QPushButton;
class QRadioButton;

// "Sort": the button sorts by the key its radio chose, and names it.
class CSortGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit CSortGroup(QWidget* parent = nullptr);

    void ChooseKey(SortKey key);
    SortRadios Radios() const;
    void Enable(bool tools);
    std::vector<QWidget*> FocusChain() const;

  signals:
    void sortClicked();

  private:
    QPushButton* m_btnSort = nullptr;
    QRadioButton* m_radSortName = nullptr;
    QRadioButton* m_radSortRoot = nullptr;
    QRadioButton* m_radSortInvalid = nullptr;
};
