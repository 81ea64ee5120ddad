/*
 * Makes a QLabel clickable and styles it. The look setters store their value and run ApplyLook,
 * which rebuilds the font; mouse and keyboard both end in clicked(). The keyboard counts only
 * while the hand cursor is on, the mouse in either case.
 */
#include "ui/widgets/CStaticLink.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

CStaticLink::CStaticLink(QWidget* parent) : QLabel(parent) {}

CStaticLink::CStaticLink(const QString& text, QWidget* parent) : QLabel(text, parent) {}

CStaticLink::~CStaticLink() = default;

void CStaticLink::SetHandCursor(bool hand) {
    m_bHandCursor = hand;
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A clickable label can also be reached with Tab and pressed with Space or Enter.
    setFocusPolicy(hand ? Qt::TabFocus : Qt::NoFocus);
}

void CStaticLink::SetBold(bool bold) {
    m_bBold = bold;
    ApplyLook();
}

void CStaticLink::SetUnderline(bool underline) {
    m_bUnderline = underline;
    ApplyLook();
}

void CStaticLink::SetPointSize(int points) {
    m_nPointSize = points;
    ApplyLook();
}

void CStaticLink::ApplyLook() {
    QFont font = this->font();
    font.setUnderline(m_bUnderline);
    font.setBold(m_bBold);
    // Zero or less keeps the font's present size, so setting 12 and then 0 leaves 12.
    if (m_nPointSize > 0) font.setPointSize(m_nPointSize);
    setFont(font);
    setForegroundRole(m_bUnderline ? QPalette::Link : QPalette::WindowText);
}

void CStaticLink::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bPressed = true;
    QLabel::mousePressEvent(event);
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the left button pressed and released on the label; dragging off before the
    // release cancels it.
    const bool click =
        m_bPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_bPressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so a slot finds m_bPressed already reset and the base class done with the
    // event.
    if (click) emit clicked();
}

void CStaticLink::keyPressEvent(QKeyEvent* event) {
    if (m_bHandCursor &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit clicked();
        // The key stops here, so Enter does not go on to the parent, such as a dialog with a
        // default button.
        return;
    }
    QLabel::keyPressEvent(event);
}

void CStaticLink::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Has to follow initFrom, which sets the rectangle to the whole widget.
    option.rect = contentsRect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
