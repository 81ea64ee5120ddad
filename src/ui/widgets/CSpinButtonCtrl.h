#pragma once

#include <QWidget>

class QToolButton;

// An up-down control without a buddy: two small arrow buttons that report a position change,
// negative for the up arrow and positive for the down arrow, as the page's field rules expect.
class CSpinButtonCtrl : public QWidget {
    Q_OBJECT
  public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

  signals:
    void deltaPos(int delta);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
};
