#pragma once

#include <vector>

#include <QDialog>

#include "instrument/Sf2Reader.h"

class QListWidget;

// Which preset of a SoundFont bank to open: one row per preset (bank:program, name, zones), the first
// chosen. Opened with open(); accepted() means ChosenPreset() holds the answer.
class CPresetChooser : public QDialog {
    Q_OBJECT
  public:
    CPresetChooser(const QString& bankName, const std::vector<SoundFontPreset>& presets,
                   QWidget* parent = nullptr);

    // "BANK:PROGRAM" of the chosen row.
    QString ChosenPreset() const;
    QListWidget* List() const { return m_list; }

  private:
    std::vector<SoundFontPreset> m_presets;
    QListWidget* m_list = nullptr;
};
