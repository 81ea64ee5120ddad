#pragma once

#include <QGroupBox>

#include "convert/ConvertSettings.h"

class QCheckBox;
class QComboBox;

// The Preferences page's choices for files the sampler cannot take as they are.
class CConversionSettingsBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit CConversionSettingsBox(QWidget* parent = nullptr);

    void SetSettings(const ConvertSettings& settings);
    ConvertSettings Settings() const;

  signals:
    void settingsChanged(const ConvertSettings& settings);

  private:
    void UpdateEnabled();

    QCheckBox* m_pConvert = nullptr;
    QComboBox* m_pRate = nullptr;
    QComboBox* m_pMixDown = nullptr;
    QCheckBox* m_pNormalise = nullptr;
};
