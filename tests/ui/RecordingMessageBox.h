#pragma once

#include <QList>
#include <QStringList>

#include "ui/app/MessageBoxes.h"

// Records each box and answers from a queue (empty queue: the default button, else the first).
class CRecordingMessageBox : public IMessageBox {
  public:
    struct Shown {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
        QStringList buttonTexts; // of an Ask: the buttons' own words, in the order given
        ButtonTexts buttonWords; // the same with the buttons they are on
    };
    QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     const QString& caption) override;
    QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    const ButtonTexts& texts) override;

    QList<QMessageBox::StandardButton> m_answers;
    QList<Shown> m_shown;
};
