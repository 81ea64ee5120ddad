#pragma once

#include <QList>

#include "ui/app/MessageBoxes.h"

// Records each box and answers from a queue (empty queue: the default button, else the first).
class CRecordingMessageBox : public IMessageBox {
  public:
    struct Shown {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     const QString& caption) override;

    QList<QMessageBox::StandardButton> m_answers;
    QList<Shown> m_shown;
};
