#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through this, so tests can give the answer and read the text.
class IMessageBox {
  public:
    virtual ~IMessageBox() = default;
    // An empty caption means the application title.
    virtual QMessageBox::StandardButton
    Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
         const QString& caption = QString()) = 0;
};

// The real one: a modal QMessageBox.
class CQtMessageBox : public IMessageBox {
  public:
    QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     const QString& caption) override;
};
