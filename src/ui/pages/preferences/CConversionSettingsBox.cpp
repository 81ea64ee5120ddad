/*
 * Shows the conversion settings as two check boxes and two combo boxes and turns them back into a
 * ConvertSettings. The widgets are the only store: SetSettings writes them and Settings reads
 * them, with no separate copy to keep in step. A change by the user runs one shared handler, which
 * updates the enabled state and then emits settingsChanged with the full set. SetSettings leaves
 * the signal out, so loading stored values is not announced as a change.
 */
#include "ui/pages/preferences/CConversionSettingsBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {
// Each rate serves as both the item's text and its data, so the order here is only the order in
// the list. The first entry is what the box shows until SetSettings is called.
const uint kRates[] = {0, 44100, 32000, 22050, 16000, 11025};
}

CConversionSettingsBox::CConversionSettingsBox(QWidget* parent) : QGroupBox("Other Audio Files", parent) {
    setObjectName("conversionGroup");
    auto* layout = new QVBoxLayout(this);
    m_pConvert = new QCheckBox("Convert files the sampler cannot take", this);
    m_pConvert->setObjectName("convertCheckBox");
    m_pConvert->setToolTip("24-bit, float, AIFF, FLAC, Ogg, MP3 and files above 48 kHz become 16-bit WAV "
                           "files on the way in; the originals are not changed");
    layout->addWidget(m_pConvert);

    auto* form = new QFormLayout;
    m_pRate = new QComboBox(this);
    m_pRate->setObjectName("targetRateCombo");
    for (uint rate : kRates)
        m_pRate->addItem(
            rate == 0 ? QString("As the file, up to 48 kHz") : QString("At most %1 Hz").arg(rate), rate);
    m_pRate->setToolTip(
        "A lower rate saves the sampler's memory; it applies to 16-bit WAV files above it too");
    form->addRow("Sample rate:", m_pRate);
    m_pMixDown = new QComboBox(this);
    m_pMixDown->setObjectName("mixDownCombo");
    m_pMixDown->addItem("Refuse them", int(MixDown::None));
    m_pMixDown->addItem("Mix down to stereo", int(MixDown::Stereo));
    m_pMixDown->addItem("Mix down to mono", int(MixDown::Mono));
    m_pMixDown->addItem("Average all channels into mono", int(MixDown::Average));
    m_pMixDown->setToolTip("Stereo and mono follow the speaker layout the file names (the centre and the "
                           "surrounds 3 dB down, without the LFE channel); a file that names none needs the "
                           "average");
    form->addRow("More than two channels:", m_pMixDown);
    layout->addLayout(form);
    m_pNormalise = new QCheckBox("Lower the level of files that would clip", this);
    m_pNormalise->setObjectName("normaliseCheckBox");
    m_pNormalise->setToolTip("Float files may hold values above full scale; without this they are clipped "
                             "(and the number of clipped samples is shown)");
    layout->addWidget(m_pNormalise);

    auto changed = [this] {
        UpdateEnabled();
        emit settingsChanged(Settings());
    };
    // Connected after the items are added, because adding the first item already changes the
    // current index and would emit settingsChanged from the constructor.
    connect(m_pConvert, &QCheckBox::toggled, this, changed);
    connect(m_pRate, &QComboBox::currentIndexChanged, this, changed);
    connect(m_pMixDown, &QComboBox::currentIndexChanged, this, changed);
    connect(m_pNormalise, &QCheckBox::toggled, this, changed);
}

void CConversionSettingsBox::SetSettings(const ConvertSettings& settings) {
    // Without the blockers, each setter below could emit settingsChanged with a mix of old and new
    // values. They also keep the handler from running, which is why UpdateEnabled is called by
    // hand at the end.
    const QSignalBlocker a(m_pConvert), b(m_pRate), c(m_pMixDown), d(m_pNormalise);
    m_pConvert->setChecked(settings.m_bEnabled);
    const int rate = m_pRate->findData(settings.m_nTargetRate);
    // findData gives -1 for a rate not in the list. With 48000, an item "At most 48000 Hz" is
    // added and selected, so Settings gives 48000 back; the item stays for later calls.
    if (rate >= 0) {
        m_pRate->setCurrentIndex(rate);
    } else {
        // A rate written by hand into the settings file is shown as it is.
        m_pRate->addItem(QString("At most %1 Hz").arg(settings.m_nTargetRate), settings.m_nTargetRate);
        m_pRate->setCurrentIndex(m_pRate->count() - 1);
    }
    // An unknown value gives -1, which max turns into 0, the entry for MixDown::None.
    m_pMixDown->setCurrentIndex(std::max(0, m_pMixDown->findData(int(settings.m_eMixDown))));
    m_pNormalise->setChecked(settings.m_bNormalise);
    UpdateEnabled();
}

ConvertSettings CConversionSettingsBox::Settings() const {
    ConvertSettings settings;
    settings.m_bEnabled = m_pConvert->isChecked();
    settings.m_nTargetRate = m_pRate->currentData().toUInt();
    settings.m_eMixDown = MixDown(m_pMixDown->currentData().toInt());
    settings.m_bNormalise = m_pNormalise->isChecked();
    return settings;
}

// Greyed-out choices keep their values, and Settings still reports them.
void CConversionSettingsBox::UpdateEnabled() {
    m_pRate->setEnabled(m_pConvert->isChecked());
    m_pMixDown->setEnabled(m_pConvert->isChecked());
    m_pNormalise->setEnabled(m_pConvert->isChecked());
}
