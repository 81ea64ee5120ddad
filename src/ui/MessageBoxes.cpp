/*
 * Shows a message box and returns the button chosen, or, in the recording variant, notes the call
 * and answers at once without a window. Both put the application title in place of an empty
 * caption, so a recorded entry holds the caption a user would have seen.
 */
#include "ui/MessageBoxes.h"

#include "ui/CKestrovaApp.h"

QMessageBox::StandardButton CQtMessageBox::Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                const QString& caption) {
    QMessageBox box(icon, caption.isEmpty() ? QString::fromUtf8(kApplicationTitle) : caption, text, buttons,
                    parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton CRecordingMessageBox::Show(QWidget*, QMessageBox::Icon icon, const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       const QString& caption) {
    m_shown.append({icon, caption.isEmpty() ? QString::fromUtf8(kApplicationTitle) : caption, text, buttons});
    // Prepared answers are used up in order and are not checked against the offered buttons.
    if (!m_answers.isEmpty()) return m_answers.takeFirst();
    if (defaultButton != QMessageBox::NoButton) return defaultButton;
    // The lowest flag of the offered buttons, as a box with one button would answer.
    for (int bit = 0; bit < 32; ++bit) {
        // With Yes (0x4000) and No (0x10000) offered and no default, bit 14 matches first and the
        // answer is Yes.
        const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(button)) return button;
    }
    return QMessageBox::NoButton;
}
