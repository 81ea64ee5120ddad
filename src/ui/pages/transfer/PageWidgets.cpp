#include "ui/pages/transfer/PageWidgets.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

#include "ui/widgets/CSpinButtonCtrl.h"
#include "ui/widgets/CValueEdit.h"

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* text) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setAutoExclusive(false);
    return radio;
}

CValueEdit* MakeNoteEdit(QWidget* parent, const char* name) {
    auto* edit = new CValueEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    return edit;
}

CSpinButtonCtrl* MakeSpin(QWidget* parent, const char* name) {
    auto* spin = new CSpinButtonCtrl(parent);
    spin->setObjectName(QString::fromLatin1(name));
    return spin;
}

void SetCaption(QPushButton* button, const std::string& caption) {
    QString text = QString::fromStdString(caption);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The Alt key of a caption that changes is marked where its word stays.
    const QString mark = button->property("mnemonicBefore").toString();
    const int at = mark.isEmpty() ? -1 : int(text.indexOf(mark));
    if (at >= 0) text.insert(at, QLatin1Char('&'));
    button->setText(text);
}
