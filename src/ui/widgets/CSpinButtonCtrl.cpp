/*
 * Stacks two arrow buttons and turns each click into a deltaPos signal. The control holds no
 * number; whoever receives the signal keeps and limits the value.
 */
#include "ui/widgets/CSpinButtonCtrl.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // A button held down keeps emitting clicked, and so one deltaPos per repeat.
    button->setAutoRepeat(true);
    // A click on an arrow leaves the keyboard focus in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(16, 11);
    button->setIconSize(QSize(7, 7));
    return button;
}

} // namespace

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent) {
    m_pUp = MakeArrow(this, Qt::UpArrow, QStringLiteral("up"));
    m_pDown = MakeArrow(this, Qt::DownArrow, QStringLiteral("down"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pUp);
    layout->addWidget(m_pDown);
    connect(m_pUp, &QToolButton::clicked, this, [this] { emit deltaPos(-1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { emit deltaPos(1); });
    // The layout can't stretch it beyond its two buttons, 16 by 22 pixels.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CSpinButtonCtrl::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
}
