#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QPalette;

// A ring around the control that has the keyboard focus inside one window, drawn over its surroundings
// in a colour that stands out from the window's background by at least 3:1 (WCAG 2.2, focus appearance)
// in light and dark palettes alike. A click leaves it away: it shows where the keyboard is.
class CFocusRing : public QObject {
    Q_OBJECT
  public:
    explicit CFocusRing(QWidget* window);
    ~CFocusRing() override;

    // The contrast ratio of two colours (1 to 21).
    static double Contrast(const QColor& a, const QColor& b);
    // The palette's highlight where it stands out enough against the window, else its text colour.
    static QColor RingColor(const QPalette& palette);
    static constexpr int kWidth = 2; // the ring
    static constexpr int kEdge = 1;  // the line of the window's colour around it
    // The ring lies this far outside the control (one pixel of it between).
    static constexpr int kOutside = kEdge + kWidth + 1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Follow(QWidget* target);
    void Place();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;
};
