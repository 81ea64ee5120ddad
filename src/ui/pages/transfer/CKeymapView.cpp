#include "ui/pages/transfer/CKeymapView.h"

#include <algorithm>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include "samples/NoteNames.h"
#include "ui/widgets/ColorMix.h"

namespace {

QString Note(int key) {
    return QString::fromStdString(NoteName(key));
}

} // namespace

CKeymapView::CKeymapView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keymapView"));
    // Without a focus policy the widget would get no key presses, and the arrow keys would do
    // nothing.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Keymap"));
}

// The selected row is kept, so when the new layout moves rows, the caller has to follow with
// SetSelectedRow.
void CKeymapView::SetLayout(const KeymapLayout& layout, const QStringList& names) {
    m_layout = layout;
    m_names = names;
    update();
}

void CKeymapView::SetSelectedRow(int row) {
    if (row == m_nSelectedRow) return;
    m_nSelectedRow = row;
    update();
}

QSize CKeymapView::sizeHint() const {
    return {640, fontMetrics().height() * 7};
}

QSize CKeymapView::minimumSizeHint() const {
    return {256, fontMetrics().height() * 4};
}

double CKeymapView::KeyWidth() const {
    // One pixel is left free on each side: a width of 642 gives 5 pixels per key. Below 130 pixels
    // the minimum of 1 holds.
    return std::max(1.0, (width() - 2.0) / 128.0);
}

QRectF CKeymapView::KeysRect() const {
    const double labels = fontMetrics().height() + 2;
    // A quarter of the height, within limits. With a height of 200 and a font height of 16, the
    // labels take 18 and the keys 25.6 instead of 50, so the strip starts at 156.4.
    const double keys = std::clamp(height() * 0.25, 10.0, 1.6 * fontMetrics().height());
    return {1.0, height() - labels - keys, KeyWidth() * 128.0, keys};
}

double CKeymapView::LaneHeight() const {
    const double room = KeysRect().top() - 2.0;
    // An empty layout counts as one lane, which avoids dividing by zero. With 154.4 pixels of
    // room, 4 lanes would get 38.6 each but are held at 20 for a font height of 16.
    const int lanes = std::max(1, m_layout.lanes);
    return std::clamp(room / lanes, 3.0, fontMetrics().height() + 4.0);
}

QRectF CKeymapView::BarRect(int row) const {
    const KeymapBar* bar = m_layout.BarOfRow(row);
    if (!bar) return {};
    const double lane = LaneHeight();
    // Lane 0 lies directly above the keys, and higher lanes stack upwards.
    const double bottom = KeysRect().top() - 1.0 - bar->lane * lane;
    const double left = 1.0 + bar->low * KeyWidth();
    // The high key belongs to the range, hence the + 1: at 5 pixels per key, 60 to 71 starts at
    // 301 and is 60 wide. The pixel taken off the height separates the lanes.
    return {left, bottom - lane + 1.0, (bar->high - bar->low + 1) * KeyWidth(), lane - 1.0};
}

int CKeymapView::RowAt(const QPointF& point) const {
    // The first match in the layout's order wins, which matters only on an edge that two bars
    // share.
    for (const KeymapBar& bar : m_layout.bars)
        if (BarRect(bar.row).contains(point)) return bar.row;
    return -1;
}

QString CKeymapView::ToolTipForRow(int row) const {
    const KeymapBar* bar = m_layout.BarOfRow(row);
    if (!bar) return {};
    const QString name = row < m_names.size() ? m_names[row] : QString();
    // The row number is filled in first and shown counting from 1. The four texts then go in with
    // a single call, so a name that contains "%3" is not itself taken for a placeholder.
    return QStringLiteral("%1 %2: %3 to %4, root %5")
        .arg(row + 1)
        .arg(name, Note(bar->low), Note(bar->high), Note(bar->root));
}

void CKeymapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    const QColor highlight = pal.color(QPalette::Highlight);
    p.fillRect(rect(), pal.color(QPalette::Window));

    // Keys: the lighter of base and text for white keys, the darker for black ones, so the keyboard reads
    // as one in a light and in a dark theme; gaps hatched.
    const bool darkTheme = base.lightness() < text.lightness();
    const QColor light = darkTheme ? text : base;
    const QColor dark = darkTheme ? base : text;
    const QColor whiteKey = ColorMix(light, dark, 0.08);
    const QColor blackKey = ColorMix(dark, light, 0.2);
    const QRectF keys = KeysRect();
    const double w = KeyWidth();
    for (int k = 0; k < 128; ++k) {
        const QRectF key(keys.left() + k * w, keys.top(), w, keys.height());
        p.fillRect(key, IsWhiteKey(k) ? whiteKey : blackKey);
        if (!m_layout.covered[size_t(k)]) {
            const QRectF above(key.left(), 0, w, keys.top() - 1);
            p.fillRect(above, QBrush(ColorMix(pal.color(QPalette::Window), text, 0.18), Qt::BDiagPattern));
        }
    }
    p.setPen(QPen(ColorMix(base, text, 0.5), 0));
    p.drawRect(keys);
    // Octave names under the keys, as the list writes them; every second one when space is short.
    const int step = fontMetrics().horizontalAdvance(QStringLiteral("C-2 ")) > 12 * w ? 24 : 12;
    const int octaves = step / 12;
    p.setPen(text);
    for (int k = 0; k < 128; k += step) {
        const double x = keys.left() + k * w;
        p.drawLine(QPointF(x, keys.bottom()), QPointF(x, keys.bottom() + 3));
        p.drawText(QRectF(x + 3, keys.bottom() + 1, 12 * w * octaves, fontMetrics().height()),
                   Qt::AlignLeft | Qt::AlignTop, Note(k));
    }

    // The top key, so both ends of the keyboard are named.
    const QString top = Note(127);
    if ((127 - 120) * w > fontMetrics().horizontalAdvance(QStringLiteral("C8 ") + top))
        p.drawText(QRectF(keys.left(), keys.bottom() + 1, keys.width(), fontMetrics().height()),
                   Qt::AlignRight | Qt::AlignTop, top);

    // Bars: the selected one in the highlight colour, the others in a softer mix of it.
    const QColor barColour = ColorMix(base, highlight, 0.45);
    for (const KeymapBar& bar : m_layout.bars) {
        const QRectF r = BarRect(bar.row);
        const bool selected = bar.row == m_nSelectedRow;
        p.setPen(QPen(selected ? ColorMix(highlight, text, 0.6) : ColorMix(highlight, text, 0.3),
                      selected ? 1.5 : 1));
        p.setBrush(selected ? highlight : barColour);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        const QColor onBar = selected ? pal.color(QPalette::HighlightedText) : text;
        if (bar.root >= bar.low && bar.root <= bar.high) {
            // The root: a triangle pointing at its key.
            const double cx = keys.left() + (bar.root + 0.5) * w;
            const double half = std::max(2.0, std::min(w / 2, r.height() / 2));
            QPolygonF tri;
            tri << QPointF(cx - half, r.top() + 1) << QPointF(cx + half, r.top() + 1)
                << QPointF(cx, r.bottom());
            p.setPen(Qt::NoPen);
            p.setBrush(onBar);
            p.drawPolygon(tri);
        }
        const QString label = bar.row < m_names.size() ? m_names[bar.row] : QString();
        if (r.height() >= fontMetrics().height() &&
            fontMetrics().horizontalAdvance(label) + 6 < r.width() - 2 * w) {
            p.setPen(onBar);
            const double rootX = keys.left() + (bar.root + 1) * w;
            QRectF textRect = r.adjusted(3, 0, -3, 0);
            if (rootX - r.left() < r.width() / 2) textRect.setLeft(rootX + 2);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                       fontMetrics().elidedText(label, Qt::ElideRight, int(textRect.width())));
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(0, 0, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void CKeymapView::mousePressEvent(QMouseEvent* event) {
    const int row = RowAt(event->position());
    if (row >= 0 && event->button() == Qt::LeftButton) emit barClicked(row);
    QWidget::mousePressEvent(event);
}

void CKeymapView::keyPressEvent(QKeyEvent* event) {
    // Left and Right walk the bars in row order.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && !m_layout.bars.empty()) {
        const bool right = event->key() == Qt::Key_Right;
        // Relies on the bars being sorted by row: Right stops at the first higher row, Left keeps
        // overwriting until it holds the last lower one. With rows 0, 2 and 5 and row 2 selected,
        // Right gives 5 and Left gives 0. With nothing selected (-1), Right takes the first bar
        // and Left finds none.
        int target = -1;
        for (const KeymapBar& bar : m_layout.bars) {
            if (right && bar.row > m_nSelectedRow) {
                target = bar.row;
                break;
            }
            if (!right && bar.row < m_nSelectedRow) target = bar.row;
        }
        if (target >= 0) emit barClicked(target);
        // The key is consumed even at the last bar, so it does not move on to the parent widget
        // there.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CKeymapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The bar's rectangle goes along with the text, so Qt hides the tip once the mouse leaves
        // that bar.
        const int row = RowAt(help->pos());
        if (row >= 0)
            QToolTip::showText(help->globalPos(), ToolTipForRow(row), this, BarRect(row).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
