#include "RecordingMessageBox.h"

#include "ui/app/CKestrovaApp.h"

QMessageBox::StandardButton CRecordingMessageBox::Show(QWidget*, QMessageBox::Icon icon, const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       const QString& caption) {
    m_shown.append(
        {icon, caption.isEmpty() ? QString::fromUtf8(kApplicationTitle) : caption, text, buttons, {}, {}});
    if (!m_answers.isEmpty()) return m_answers.takeFirst();
    if (defaultButton != QMessageBox::NoButton) return defaultButton;
    // The lowest flag of the offered buttons, as a box with one button would answer.
    for (int bit = 0; bit < 32; ++bit) {
        const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(button)) return button;
    }
    return QMessageBox::NoButton;
}

QMessageBox::StandardButton CRecordingMessageBox::Ask(QWidget* parent, QMessageBox::Icon icon,
                                                      const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton,
                                                      const ButtonTexts& texts) {
    const QMessageBox::StandardButton answer = Show(parent, icon, text, buttons, defaultButton, QString());
    for (const auto& [button, caption] : texts)
        m_shown.back().buttonTexts << caption;
    m_shown.back().buttonWords = texts;
    return answer;
}
