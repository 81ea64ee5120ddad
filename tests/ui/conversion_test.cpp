// Files the sampler cannot take, dropped on the page: converted on a worker thread with a bar and Cancel,
// then shown as what will be sent.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMimeData>
#include <QProgressDialog>
#include <QTest>
#include <QUrl>

#include <sndfile.h>

#include "SampleTransferTestApp.h"
#include "SoundFixture.h"
#include "ui/pages/transfer/CConversionIntake.h"
#include "ui/pages/transfer/FileIntake.h"

namespace {

// Writes a mono tone into the app's temporary folder. A write error is only logged and the path is
// returned anyway, so the failure shows up in the calling test's later checks.
std::string MakeSound(SampleTransferTestApp& t, const std::string& name, int format, int rate,
                      size_t frames) {
    kestrova::test::SoundFileLayout sound;
    sound.format = format;
    sound.rate = rate;
    sound.frames = kestrova::test::Tones({{440.0, 0.5}}, rate, frames);
    std::string error;
    std::string path = t.FilePath(name);
    if (!kestrova::test::WriteSound(path, sound, error)) qWarning("%s", error.c_str());
    return path;
}

} // namespace

// Qt Test runs each private slot as a test. Each one builds its own SampleTransferTestApp, so
// settings, list and recorded boxes start fresh.
class ConversionTest : public QObject {
    Q_OBJECT
  private slots:
    void convertsOffTheWindowThreadAndShowsWhatWillBeSent() {
        SampleTransferTestApp t;
        // Must come before Start(), which writes false for this key when it is absent and leaves
        // an existing value alone.
        t.Ini()->setValue("Conversion/Convert", true);
        QVERIFY(t.Start());
        const std::string flac = MakeSound(t, "Pad.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 96000);
        const std::string wav = t.MakeWav("Kick.wav");
        t.Page()->AddFiles({flac, wav});
        // Conversion runs on another thread and may already be over here, so either state is
        // accepted.
        QVERIFY(t.Page()->Conversion()->IsRunning() || t.List()->rowCount() == 2);
        // qWaitFor keeps the event loop running while it waits, so events queued for the window
        // thread are still handled.
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        QCOMPARE(t.List()->rowCount(), 2);
        QVERIFY(t.List()->isEnabled());
        QCOMPARE(t.List()->CellText(0, 1), QString("Pad"));
        // The 96000 Hz source is listed with the rate it will be sent at, 48000 Hz.
        QCOMPARE(t.List()->CellText(0, 6), QString("48.0"));
        QCOMPARE(t.List()->CellText(0, 8), QString::fromUtf8("24\u219216"));
        QCOMPARE(t.List()->CellText(0, 10), QString("+"));
        // The list names the user's own file, not the converted copy.
        QCOMPARE(t.List()->CellText(0, 15), QString::fromStdString(flac));
        QCOMPARE(t.List()->item(0, 8)->toolTip(),
                 QString("24-bit 96 kHz mono FLAC, converted to 16-bit 48 kHz mono"));
        // The 16-bit 44.1 kHz WAV needs no conversion, so its cell has no arrow and no tooltip.
        QCOMPARE(t.List()->CellText(1, 8), QString("16"));
        QVERIFY(t.List()->item(1, 8)->toolTip().isEmpty());
        QVERIFY(t.Page()->SampleList().TransferEnabled());
        QVERIFY(t.m_boxes->m_shown.isEmpty());
        const OperationProgress& shown = t.Page()->Conversion()->Progress();
        // Two files were added but only the FLAC had to be converted, so the progress counts one
        // item.
        QCOMPARE(shown.itemCount, 1);
        QVERIFY(shown.bytesDone > 0);
    }

    void tellsWhatCouldNotBeConvertedAndAddsNothingOfIt() {
        SampleTransferTestApp t;
        t.Ini()->setValue("Conversion/Convert", true);
        QVERIFY(t.Start());
        const std::string bad = t.FilePath("broken.flac");
        // A hundred equal bytes lack the marker that starts a FLAC file, so the file is chosen by
        // its extension but cannot be decoded.
        kestrova::test::WriteFile(bad, std::vector<uint8_t>(100, 0x33));
        t.Page()->AddFiles({bad});
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        QCOMPARE(t.List()->rowCount(), 0);
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        // Only the path and the fixed words are compared; the reason after the colon is left open.
        QVERIFY(t.m_boxes->m_shown.front().text.contains(QString::fromStdString(bad) + ": cannot be read: "));
        QVERIFY(t.m_boxes->m_shown.front().text.contains("The files themselves are unchanged."));
    }

    void cancelAddsNothingAndLeavesNoFile() {
        SampleTransferTestApp t;
        t.Ini()->setValue("Conversion/Convert", true);
        QVERIFY(t.Start());
        // 60 seconds at 96000 Hz are 5,760,000 float frames, enough work for the conversion to be
        // still running at the checks that follow.
        const std::string big =
            MakeSound(t, "Long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, size_t(96000) * 60);
        t.Page()->AddFiles({big});
        QVERIFY(t.Page()->Conversion()->IsRunning());
        QVERIFY(!t.List()->isEnabled());
        // The second intake is dropped, not queued: the list is still empty at the end although
        // Other.wav needs no conversion.
        t.Page()->AddFiles({t.MakeWav("Other.wav")}); // one intake at a time
        t.Page()->Conversion()->Cancel();
        // Cancel() only requests the stop, so the test waits for the worker to end before it looks
        // at the list and the folder.
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        QCOMPARE(t.List()->rowCount(), 0);
        QVERIFY(t.List()->isEnabled());
        QVERIFY(t.m_boxes->m_shown.isEmpty());
        // Counts files only; the cache folder itself may stay.
        QCOMPARE(
            QDir(QString::fromStdString(t.App()->Options().convertCacheFolder)).entryList(QDir::Files).size(),
            0);
    }

    // A float file above full scale: clipped and said so, or, chosen on the Preferences page, lowered.
    void clippingIsToldAndNormalisingIsAChoice() {
        SampleTransferTestApp t;
        t.Ini()->setValue("Conversion/Convert", true);
        QVERIFY(t.Start());
        kestrova::test::SoundFileLayout sound;
        sound.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // An amplitude of 1.5 exceeds the full scale of 1.0, and 441 Hz at 44100 Hz gives periods
        // of exactly 100 frames.
        sound.frames = kestrova::test::Tones({{441.0, 1.5}}, 44100, 44100);
        std::string error;
        const std::string loud = t.FilePath("Loud.wav");
        QVERIFY(kestrova::test::WriteSound(loud, sound, error));
        t.Page()->AddFiles({loud});
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        QCOMPARE(t.List()->rowCount(), 1);
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        const QString text = t.m_boxes->m_shown.front().text;
        QVERIFY2(text.contains("converted with changes"), qPrintable(text));
        // The number of clipped samples is left out of the comparison; only the total of 44100 is
        // fixed.
        QVERIFY2(text.contains("of 44100 samples lie above full scale and were clipped"), qPrintable(text));
        QVERIFY2(text.contains("Preferences page"), qPrintable(text));

        CPreferencesPage* prefs = t.Tabs()->GetPreferencesPage();
        auto* normalise = prefs->findChild<QCheckBox*>("normaliseCheckBox");
        QVERIFY(normalise);
        QVERIFY(!normalise->isChecked()); // off unless chosen
        normalise->setChecked(true);
        // The checkbox writes its setting at once, without a save step or a restart.
        QCOMPARE(t.Ini()->value("Conversion/Normalise").toBool(), true);
        auto* mix = prefs->findChild<QComboBox*>("mixDownCombo");
        // The entry is found by its MixDown value, so the test does not depend on the order or
        // wording of the combo box.
        mix->setCurrentIndex(mix->findData(int(MixDown::Average)));
        QCOMPARE(t.Ini()->value("Conversion/MixDown").toString(), QString("average"));
        // Drops the clipping message, so the size check and front() below concern the second
        // intake alone.
        t.m_boxes->m_shown.clear();
        t.Page()->AddFiles({loud});
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        const QString lowered = t.m_boxes->m_shown.front().text;
        // Bringing a peak of 1.5 down to 1.0 takes 20 * log10(1.5) = 3.52 dB, shown as 3.5.
        QVERIFY2(lowered.contains("level was lowered by 3.5 dB"), qPrintable(lowered));
        QVERIFY2(!lowered.contains("clipped"), qPrintable(lowered));
    }

    // The core says what is wrong; the page says which of its controls helps.
    void aRefusedMixDownNamesThePreferencesControl() {
        SampleTransferTestApp t;
        t.Ini()->setValue("Conversion/Convert", true);
        QVERIFY(t.Start());
        kestrova::test::SoundFileLayout sound;
        sound.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        sound.channels = 6;
        // Six channels of 441 frames, 10 ms at 44100 Hz: the channel count alone matters here, so
        // the file stays tiny.
        sound.frames = kestrova::test::Tones({{440.0, 0.5}}, 44100, 441, 6);
        std::string error;
        const std::string six = t.FilePath("Six.flac");
        QVERIFY(kestrova::test::WriteSound(six, sound, error));
        t.Page()->AddFiles({six});
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        QCOMPARE(t.m_boxes->m_shown.size(), 1);
        const QString text = t.m_boxes->m_shown.front().text;
        QVERIFY2(text.contains(
                     "choose a mix-down to send it (\"More than two channels\" on the Preferences page)"),
                 qPrintable(text));
        // The command-line option must not appear in the window's text, where the user has a
        // control instead.
        QVERIFY2(!text.contains("--mixdown"), qPrintable(text));
    }

    void preferencesTurnConversionOnAndOff() {
        SampleTransferTestApp t;
        QVERIFY(t.Start());
        CPreferencesPage* prefs = t.Tabs()->GetPreferencesPage();
        auto* box = prefs->findChild<QCheckBox*>("convertCheckBox");
        QVERIFY(box);
        QVERIFY(!box->isChecked()); // the test program starts with it off
        // The result of this free function follows the conversion setting: the same kind of name
        // is refused now, accepted after the box is ticked and refused again at the end. The
        // upper-case name also shows that case is ignored.
        QVERIFY(!IsWaveFileName("a.flac"));
        box->setChecked(true);
        QVERIFY(IsWaveFileName("a.FLAC"));
        QCOMPARE(t.Ini()->value("Conversion/Convert").toBool(), true);
        auto* rate = prefs->findChild<QComboBox*>("targetRateCombo");
        // As with the mix-down, the entry is chosen by its data, the rate in Hz.
        rate->setCurrentIndex(rate->findData(22050));
        QCOMPARE(t.Ini()->value("Conversion/TargetRate").toUInt(), 22050u);

        const std::string flac = MakeSound(t, "Low.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 4410);
        t.Page()->AddFiles({flac});
        QVERIFY(QTest::qWaitFor([&] { return !t.Page()->Conversion()->IsRunning(); }, 20000));
        // 22050 Hz is 22.05 kHz, shown rounded to one decimal as 22.1.
        QCOMPARE(t.List()->CellText(0, 6), QString("22.1"));

        box->setChecked(false);
        QVERIFY(!IsWaveFileName("a.flac"));
        t.Page()->AddFiles({flac});
        // The one row is the file converted earlier; turning conversion off does not remove it.
        QCOMPARE(t.List()->rowCount(), 1); // as before: not a WAV file, skipped
        QVERIFY(!t.Page()->Conversion()->IsRunning());
    }
};

QTEST_MAIN(ConversionTest)
#include "conversion_test.moc"
