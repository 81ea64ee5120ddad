#pragma once

#include <QLineEdit>
#include <QString>

// An edit field with a numeric mode and a range: the three note fields of the page and the base of
// the list's cell editor. The rules of StepUp, StepDown and Validate are the core's.
class CValueEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CValueEdit(QWidget* parent = nullptr);

    void SetMin(int min) { m_nMin = min; }
    void SetMax(int max) { m_nMax = max; }
    void SetNumeric(bool numeric) { m_bNumeric = numeric; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    // Up and Down step the value (the page's note fields; the cell editor leaves them to the list).
    void SetArrowSteps(bool steps) { m_bArrowSteps = steps; }

    // The value plus or minus one, held to the range; the text is replaced (textChanged follows).
    void StepUp();
    void StepDown();
    // Normalises a numeric text into the range; writes it only when it differs. Returns the text.
    QString Validate();
    // The number in the text, read as the core reads it.
    int Value() const;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    int m_nMin = 0;
    int m_nMax = 0;
    bool m_bNumeric = true;
    bool m_bArrowSteps = false;
};
