#pragma once

#include <string>

#include <QString>

class CSpinButtonCtrl;
class CValueEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls of the Sample Transfer page as its groups make them.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text);
// Every radio is a group of its own; the handlers check and uncheck the partners.
QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* text);
CValueEdit* MakeNoteEdit(QWidget* parent, const char* name);
CSpinButtonCtrl* MakeSpin(QWidget* parent, const char* name);
// Sets a caption the page composes, with '&' before the shortcut letter where the button's property
// "mnemonicBefore" says ("Erase Nr: 3").
void SetCaption(QPushButton* button, const std::string& caption);
