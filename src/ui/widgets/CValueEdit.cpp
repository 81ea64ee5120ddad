/*
 * Keeps a number as the text of a line edit, with no second copy. Stepping, validating and reading
 * each take the current text, pass it to the core's free functions and, where it changes, write
 * the result back.
 */
#include "ui/widgets/CValueEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "samples/NoteNames.h"
#include "samples/ValueRules.h"

CValueEdit::CValueEdit(QWidget* parent) : QLineEdit(parent) {}

void CValueEdit::StepUp() {
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments.
    setText(QString::fromStdString(::StepUp(text().toStdString(), m_nMax)));
}

void CValueEdit::StepDown() {
    setText(QString::fromStdString(::StepDown(text().toStdString(), m_nMin)));
}

QString CValueEdit::Validate() {
    const ValidateResult result = ::Validate(text().toStdString(), m_nMin, m_nMax, m_bNumeric);
    if (result.bWritten) setText(QString::fromStdString(result.text));
    return QString::fromStdString(result.text);
}

int CValueEdit::Value() const {
    return ReadInt(text().toStdString());
}

void CValueEdit::keyPressEvent(QKeyEvent* e) {
    if (m_bArrowSteps && e->modifiers() == Qt::NoModifier &&
        (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        if (e->key() == Qt::Key_Up)
            StepUp();
        else
            StepDown();
        e->accept();
        return;
    }
    // In numeric mode only digits are typed; editing and navigation keys carry no text and pass.
    if (m_bNumeric && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString typed = e->text();
        // Backspace and Enter may carry a control character as text; it is not printable, so they
        // pass too.
        if (!typed.isEmpty() && typed.front().isPrint()) {
            for (QChar c : typed)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    // Accepted but not handed on, so the character is neither inserted nor offered
                    // to the parent.
                    e->accept();
                    return;
                }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CValueEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    selectAll();
}

void CValueEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    // The base class has just placed the cursor and dropped the selection, so it is made again
    // afterwards.
    if (e->button() == Qt::LeftButton) selectAll();
}
