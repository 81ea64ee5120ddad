// Shots of conversion: the list with converted rows, the bar while a file is converted, the Preferences
// page's choices.
#include <QApplication>
#include <QProgressDialog>
#include <QTest>

#include <sndfile.h>

#include "SampleTransferTestApp.h"
#include "Shots.h"
#include "SoundFixture.h"
#include "ui/pages/transfer/CConversionIntake.h"

namespace {

// Writes sound files in several formats, loads them into the transfer page with conversion
// switched on, and saves pictures of the window or of the progress dialog. Each shot starts its
// own app and puts the Conversion/Convert setting in place before Start. Conversion goes on after
// AddFiles returns, so a shot either waits for it to end or catches it midway. The registrars at
// the end tie shot names to these functions.
std::string Sound(SampleTransferTestApp& t, const std::string& name, int format, int rate, int channels,
                  size_t frames) {
    kestrova::test::SoundFileLayout sound;
    sound.format = format;
    sound.rate = rate;
    sound.channels = channels;
    sound.frames = kestrova::test::Tones({{220.0, 0.4}}, rate, frames, channels);
    std::string error;
    std::string path = t.FilePath(name);
    kestrova::test::WriteSound(path, sound, error);
    return path;
}

bool ConvertedList(const QString& file) {
    SampleTransferTestApp t;
    t.Ini()->setValue("Conversion/Convert", true);
    if (!t.Start()) return false;
    t.Page()->AddFiles({t.MakeWav("Kick.wav"),
                        Sound(t, "Strings 96k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 2, 96000),
                        Sound(t, "Bass.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 44100),
                        Sound(t, "Choir.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 48000, 2, 48000)});
    if (!WaitFor([&] { return !t.Page()->Conversion()->IsRunning(); })) return false;
    return SaveGrab(t.Window(), file);
}

bool Converting(const QString& file) {
    SampleTransferTestApp t;
    t.Ini()->setValue("Conversion/Convert", true);
    if (!t.Start()) return false;
    // 192000 * 120 gives 23,040,000 stereo frames, two minutes of sound, so that the conversion
    // lasts long enough to be caught past 50.
    t.Page()->AddFiles(
        {Sound(t, "Long Pad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 192000, 2, size_t(192000) * 120)});
    QProgressDialog* dialog = nullptr;
    WaitFor([&] {
        dialog = t.Page()->findChild<QProgressDialog*>("conversionProgress");
        return dialog && dialog->isVisible() && dialog->value() > 50;
    });
    if (!dialog) return false;
    const bool saved = dialog->grab().save(file);
    // The picture is already saved, so the rest of the work is dropped. The wait lets the
    // conversion stop before t is destroyed.
    t.Page()->Conversion()->Cancel();
    WaitFor([&] { return !t.Page()->Conversion()->IsRunning(); });
    return saved;
}

bool Preferences(const QString& file) {
    SampleTransferTestApp t;
    t.Ini()->setValue("Conversion/Convert", true);
    if (!t.Start(false)) return false;
    return SaveGrab(t.Window(), file);
}

ShotRegistrar a{{"conversion-list", ConvertedList}};
ShotRegistrar b{{"conversion-progress", Converting}};
ShotRegistrar c{{"conversion-preferences", Preferences}};

} // namespace
