#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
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

    // Standard buttons that say what they do ("Overwrite", "Send after the last sample").
    using ButtonTexts = QList<QPair<QMessageBox::StandardButton, QString>>;
    // A question whose buttons show `texts` in place of their standard words; the answer is the button.
    virtual QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            const ButtonTexts& texts) {
        static_cast<void>(texts);
        return Show(parent, icon, text, buttons, defaultButton);
    }
};

// The real one: a modal QMessageBox.
class CQtMessageBox : public IMessageBox {
  public:
    QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     const QString& caption) override;
    QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    const ButtonTexts& texts) override;
};
