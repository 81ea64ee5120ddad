#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include "TempDir.h"
#include "WavWriter.h"
#include "detect/CSamplerSearch.h"
#include "emulator/CEmulatedBus.h"
#include "samples/ISoundPlayer.h"
#include "ui/CKestrovaApp.h"
#include "ui/CMainFrame.h"
#include "ui/CPageTabCtrl.h"
#include "ui/CPreferencesPage.h"
#include "ui/CSampleListCtrl.h"
#include "ui/CSampleTransferPage.h"
#include "ui/MessageBoxes.h"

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

    std::vector<std::string> m_played;
    int m_stops = 0;
    bool m_playing = false;
};

// The whole program over an emulated bus with the Sample Transfer page in front, WAV files in a
// temporary folder, a recording message box and a fake player.
class SampleTransferTestApp {
public:
    explicit SampleTransferTestApp(const QString& bus = "0:5=A3000") : m_bus(bus) {}
    ~SampleTransferTestApp() {
        m_window = nullptr;
        m_app.reset();
    }

    // Starts the program; with search, finds the sampler and shows the Sample Transfer page.
    bool Start(bool search = true) {
        KestrovaAppOptions options;
        options.emulateBus = m_bus;
        options.settingsFile = QString::fromStdString(m_dir.File("kestrova.ini"));
        options.messageBox = m_boxes;
        options.soundPlayer = m_player;
        options.searchPause = [](int) {};
        if (m_driverFactory) options.driverFactory = m_driverFactory;
        m_app = std::make_unique<CKestrovaApp>(std::move(options));
        if (!m_app->Init()) return false;
        m_window = m_app->CreateMainWindow();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window)) return false;
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window);
        // Wait replies of the emulator pass without real seconds.
        Page()->SetWaitFunction([](uint32_t) { QCoreApplication::processEvents(); });
        if (!search) return true;
        CPreferencesPage* prefs = Tabs()->GetPreferencesPage();
        prefs->OnSearch(false);
        if (!QTest::qWaitFor([&] { return !prefs->IsSearching(); }, 10000)) return false;
        if (m_app->GetSamplerSearch()->IdentifiedModel() == 0) return false;
        Tabs()->setCurrentIndex(CPageTabCtrl::SampleTransferPage);
        return Tabs()->currentIndex() == CPageTabCtrl::SampleTransferPage;
    }

    CKestrovaApp* App() const { return m_app.get(); }
    CMainFrame* Window() const { return m_window; }
    CPageTabCtrl* Tabs() const { return m_window->GetTabCtrl(); }
    CSampleTransferPage* Page() const { return Tabs()->GetSampleTransferPage(); }
    CSampleListCtrl* List() const { return Page()->ListCtrl(); }
    CEmulatedBus* Bus() const { return m_app->GetEmulatedBus(); }

    template <class T> T* Find(const char* name) const {
        return Page()->findChild<T*>(QString::fromUtf8(name));
    }

    // A mono 16-bit file of `frames` frames (a sine, so auto-tune finds a pitch); returns its path.
    std::string MakeWav(const std::string& name, uint32_t frames = 3000, uint32_t rate = 44100,
                        uint16_t bits = 16, double hz = 440.0) {
        kestrova::test::WavSpec spec;
        spec.sampleRate = rate;
        spec.bitsPerSample = bits;
        spec.data = kestrova::test::Pcm16(kestrova::test::Sine(hz, rate, frames));
        const std::string path = FilePath(name);
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(spec));
        return path;
    }
    std::string FilePath(const std::string& name) const { return m_dir.File(name); }
    QString DirPath() const { return QString::fromStdString(m_dir.Path()); }

    // The texts of one column, top to bottom.
    QStringList Column(int column) const {
        QStringList texts;
        for (int r = 0; r < List()->rowCount(); ++r) texts << List()->CellText(r, column);
        return texts;
    }

    std::shared_ptr<CRecordingMessageBox> m_boxes = std::make_shared<CRecordingMessageBox>();
    std::shared_ptr<CFakeSoundPlayer> m_player = std::make_shared<CFakeSoundPlayer>();
    // Replaces the emulated bus of the constructor (Bus() is then null).
    std::function<std::shared_ptr<IScsiDriver>()> m_driverFactory;

private:
    QString m_bus;
    kestrova::test::TempDir m_dir;
    std::unique_ptr<CKestrovaApp> m_app;
    CMainFrame* m_window = nullptr;
};
