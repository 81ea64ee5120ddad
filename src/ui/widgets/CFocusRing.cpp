#include "ui/widgets/CFocusRing.h"

#include <cmath>

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>

namespace {

double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ring itself: a frame of kWidth pixels just outside the control, over whatever lies there.
class CRingWidget : public QWidget {
  public:
    explicit CRingWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // Two colours: the ring, and outside it a line of the window's own colour, so that whatever lies
        // beneath (a light splitter handle, a dark field) one of them stands out from it.
        QPainter painter(this);
        const int e = CFocusRing::kEdge, w = CFocusRing::kWidth;
        Frame(painter, rect(), e, palette().color(QPalette::Window));
        Frame(painter, rect().adjusted(e, e, -e, -e), w, CFocusRing::RingColor(palette()));
    }
    void resizeEvent(QResizeEvent*) override {
        // Only the frame is the widget's: the control inside shows and takes its clicks as before.
        const int band = CFocusRing::kEdge + CFocusRing::kWidth;
        setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(band, band, -band, -band))));
    }

  private:
    static void Frame(QPainter& painter, const QRect& r, int width, const QColor& color) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), width), color);
        painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), color);
        painter.fillRect(QRect(r.left(), r.top(), width, r.height()), color);
        painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), color);
    }
};

} // namespace

CFocusRing::CFocusRing(QWidget* window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
}

CFocusRing::~CFocusRing() {
    qApp->removeEventFilter(this);
    delete m_ring;
}

double CFocusRing::Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor CFocusRing::RingColor(const QPalette& palette) {
    const QColor background = palette.color(QPalette::Window);
    const QColor highlight = palette.color(QPalette::Highlight);
    // Well above 3:1: the ring also lies over the edges of buttons and fields, lighter or darker than the
    // window. Else white or black, not the text colour: a dark palette's grey text stays under 3:1 against
    // the light grip of a splitter handle that the ring may cross.
    if (Contrast(highlight, background) >= 7.0) return highlight;
    return Contrast(Qt::white, background) >= Contrast(Qt::black, background) ? QColor(Qt::white)
                                                                              : QColor(Qt::black);
}

bool CFocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (widget && m_window && widget->window() == m_window && m_window->isAncestorOf(widget)) {
            // The keyboard moved it, or the program did: the ring shows. A click: it goes.
            if (reason == Qt::MouseFocusReason)
                Follow(nullptr);
            else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                Follow(widget);
        }
    } else if (m_target && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // The control or a widget around it moved: the ring goes with it.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == m_target || widget->isAncestorOf(m_target))) Place();
    } else if (watched == m_target && event->type() == QEvent::FocusOut && m_ring) {
        m_ring->hide();
    }
    return false;
}

void CFocusRing::Follow(QWidget* target) {
    m_target = target;
    if (!target || !m_window) {
        if (m_ring) m_ring->hide();
        return;
    }
    // Over the whole window, so that no group's edge cuts the ring off.
    if (!m_ring) m_ring = new CRingWidget(m_window);
    Place();
}

void CFocusRing::Place() {
    if (!m_ring || !m_target) return;
    const int out = kEdge + kWidth + 1;
    const QPoint at = m_target->mapTo(m_window, QPoint(0, 0));
    m_ring->setGeometry(QRect(at, m_target->size()).adjusted(-out, -out, out, out));
    m_ring->raise();
    m_ring->setVisible(m_target->isVisible() && m_target->hasFocus());
    m_ring->update();
}
