#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include "TempDir.h"
#include "UiTestApp.h"
#include "WavWriter.h"
#include "detect/CSamplerSearch.h"
#include "emulator/CEmulatedBus.h"
#include "samples/ISoundPlayer.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CPageTabCtrl.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/preferences/CPreferencesPage.h"
#include "ui/pages/transfer/CSampleListCtrl.h"
#include "ui/pages/transfer/CSampleTransferPage.h"

// A button's caption as read, without the '&' that marks its Alt key.
inline QString Caption(const QAbstractButton* button) {
    return QString(button->text()).remove(QLatin1Char('&'));
}

// A player that only records what it was asked to do.
class CFakeSoundPlayer : public ISoundPlayer {
  public:
    void Play(const std::string& path) override {
        m_played.push_back(path);
        m_playing = true;
    }
    void Stop() override {
        ++m_stops;
        m_playing = false;
    }
    bool IsPlaying() override { return m_playing; }
    bool HasOutput() override { return m_hasOutput; }

    std::vector<std::string> m_played;
    int m_stops = 0;
    bool m_playing = false;
    bool m_hasOutput = true;
};

// The whole program over an emulated bus with the Sample Transfer page in front, WAV files in a
// temporary folder, a recording message box and a fake player.
class SampleTransferTestApp : public UiTestApp {
  public:
    explicit SampleTransferTestApp(const QString& bus = "0:5=A3000") : UiTestApp(bus) {
        m_soundPlayer = m_player;
    }

    // Starts the program; with search, finds the sampler and shows the Sample Transfer page.
    bool Start(bool search = true) {
        if (!UiTestApp::Start()) return false;
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        // Wait replies of the emulator pass without real seconds (this runs on the batch's thread).
        Page()->SetWaitFunction([](uint32_t) {});
        if (!search) return true;
        CPreferencesPage* prefs = Tabs()->GetPreferencesPage();
        prefs->OnSearch(false);
        if (!QTest::qWaitFor([&] { return !prefs->IsSearching(); }, 10000)) return false;
        if (App()->GetSamplerSearch()->IdentifiedModel() == 0) return false;
        Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
        return Tabs()->currentIndex() == CPageTabCtrl::SampleTransferPage;
    }

    CSampleTransferPage* Page() const { return Tabs()->GetSampleTransferPage(); }
    CSampleListCtrl* List() const { return Page()->ListCtrl(); }
    CEmulatedBus* Bus() const { return App()->GetEmulatedBus(); }

    template <class T> T* Find(const char* name) const {
        return Page()->findChild<T*>(QString::fromUtf8(name));
    }

    // A mono 16-bit file of `frames` frames (a sine, so auto-tune finds a pitch); returns its path.
    std::string MakeWav(const std::string& name, uint32_t frames = 3000, uint32_t rate = 44100,
                        uint16_t bits = 16, double hz = 440.0) {
        kestrova::test::WavLayout layout;
        layout.sampleRate = rate;
        layout.bitsPerSample = bits;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(hz, rate, frames));
        const std::string path = FilePath(name);
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        return path;
    }
    std::string FilePath(const std::string& name) const { return m_dir.File(name); }
    QString DirPath() const { return QString::fromStdString(m_dir.Path()); }

    // The texts of one column, top to bottom.
    QStringList Column(int column) const {
        QStringList texts;
        for (int r = 0; r < List()->rowCount(); ++r)
            texts << List()->CellText(r, column);
        return texts;
    }

    std::shared_ptr<CFakeSoundPlayer> m_player = std::make_shared<CFakeSoundPlayer>();

  private:
    kestrova::test::TempDir m_dir;
};
