#pragma once

#include "convert/ConvertSettings.h"

class QSettings;

// The conversion choices of the Preferences page, kept with the window's own values. Whatever the file
// holds is checked: a rate outside 2000..48000 Hz or an unknown mix-down gives the default.
ConvertSettings LoadConvertSettings(const QSettings& settings);
void SaveConvertSettings(QSettings& settings, const ConvertSettings& convert);
