/*
 * Reads and writes the conversion choices under the "Conversion/" keys, starting from a default
 * ConvertSettings so that a rejected value leaves the default in place.
 */
#include "ui/pages/preferences/ConversionSettings.h"

#include <QSettings>

ConvertSettings LoadConvertSettings(const QSettings& settings) {
    ConvertSettings convert;
    convert.m_bEnabled = settings.value("Conversion/Convert", true).toBool();
    bool ok = false;
    const uint rate = settings.value("Conversion/TargetRate", 0).toUInt(&ok);
    // Zero is accepted although it lies below the minimum. Text that is no number, or a rate of
    // 1000, leaves the default rate.
    if (ok && (rate == 0 || (rate >= kMinTargetRate && rate <= kMaxTargetRate))) convert.m_nTargetRate = rate;
    MixDown mix = MixDown::None;
    if (ParseMixDown(settings.value("Conversion/MixDown", "none").toString().toStdString(), mix))
        convert.m_eMixDown = mix;
    convert.m_bNormalise = settings.value("Conversion/Normalise", false).toBool();
    return convert;
}

void SaveConvertSettings(QSettings& settings, const ConvertSettings& convert) {
    settings.setValue("Conversion/Convert", convert.m_bEnabled);
    settings.setValue("Conversion/TargetRate", convert.m_nTargetRate);
    settings.setValue("Conversion/MixDown", QString::fromLatin1(MixDownText(convert.m_eMixDown)));
    settings.setValue("Conversion/Normalise", convert.m_bNormalise);
}
