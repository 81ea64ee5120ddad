#include "ui/app/MessageBoxes.h"

#include <QAbstractButton>

#include "ui/app/CKestrovaApp.h"

QMessageBox::StandardButton CQtMessageBox::Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                const QString& caption) {
    QMessageBox box(icon, caption.isEmpty() ? QString::fromUtf8(kApplicationTitle) : caption, text, buttons,
                    parent);
    // With NoButton the choice of the default button is left to Qt.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton CQtMessageBox::Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               const ButtonTexts& texts) {
    QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), text, buttons, parent);
    for (const auto& [button, caption] : texts)
        if (QAbstractButton* b = box.button(button)) b->setText(caption);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
