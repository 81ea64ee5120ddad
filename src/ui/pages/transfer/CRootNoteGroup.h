#pragma once

#include <vector>

#include <QGroupBox>

class CSpinButtonCtrl;
class CValueEdit;
class QPushButton;
class QRadioButton;

// "Allocate Root Notes": Renumber from a start note by a step or over the white keys, Reset All to one
// note. The buttons name the notes in their fields.
class CRootNoteGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit CRootNoteGroup(QWidget* parent = nullptr);

    // The fields' start texts and ranges; from then on their buttons follow them.
    void InitFields();
    int StartNote() const;
    int Step() const;
    int ResetNote() const;
    bool WhiteKeys() const;
    // tools: the group may be used; stepField: the step field and its spin too.
    void Enable(bool tools, bool stepField);
    // In the page's Tab order.
    std::vector<QWidget*> FocusChain() const;

  signals:
    void renumberClicked();
    void resetAllClicked();
    void countModeChanged(bool onlyWhiteKeys);

  private:
    void setupUi();
    void ChooseCountMode(bool onlyWhiteKeys);
    void StepField(CValueEdit* edit, int delta);

    bool m_bInitDone = false;
    QPushButton* m_btnRenumber = nullptr;
    QPushButton* m_btnResetAll = nullptr;
    CValueEdit* m_editStartNote = nullptr;
    CValueEdit* m_editStep = nullptr;
    CValueEdit* m_editResetNote = nullptr;
    CSpinButtonCtrl* m_spinStartNote = nullptr;
    CSpinButtonCtrl* m_spinStep = nullptr;
    CSpinButtonCtrl* m_spinResetNote = nullptr;
    QRadioButton* m_radWhiteKeys = nullptr;
    QRadioButton* m_radStep = nullptr;
};
