#pragma once

#include <vector>

#include <QDialog>

#include "instrument/Sf2Reader.h"

class QLineEdit;
class QListWidget;

// Which preset of a SoundFont bank to open: one row per preset (bank:program, name, zones) in bank and
// program order, a filter field over names and numbers, the first row that shows chosen. Opened with open();
// accepted() means ChosenPreset() holds the answer.
class CPresetChooser : public QDialog {
    Q_OBJECT
  public:
    CPresetChooser(const QString& bankName, const std::vector<SoundFontPreset>& presets,
                   QWidget* parent = nullptr);

    // "BANK:PROGRAM" of the chosen row.
    QString ChosenPreset() const;
    QListWidget* List() const { return m_list; }
    QLineEdit* Filter() const { return m_filter; }

  private:
    void ApplyFilter(const QString& text);

    std::vector<SoundFontPreset> m_presets;
    QLineEdit* m_filter = nullptr;
    QListWidget* m_list = nullptr;
};
