#pragma once

#include <memory>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "RecordingDesktopOpener.h"
#include "RecordingMessageBox.h"
#include "samples/ISoundPlayer.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CPageTabCtrl.h"

// The whole program over an emulated bus, with its settings in a temporary folder and recorders for
// message boxes and the desktop. Restart() ends the program and starts it again on the same settings.
class UiTestApp {
  public:
    explicit UiTestApp(const QString& bus = "0:5=A3000") : m_bus(bus) {}
    ~UiTestApp() { Stop(); }

    bool Start() {
        KestrovaAppOptions options;
        options.emulateBus = m_bus;
        options.settingsFile = SettingsFile();
        options.messageBox = m_boxes;
        options.opener = m_opener;
        options.searchPause = [](int) {};
        options.convertCacheFolder = m_dir.filePath("converted").toStdString();
        // Files are taken as the sampler takes them unless a test turns conversion on.
        if (!Ini()->contains("Conversion/Convert")) Ini()->setValue("Conversion/Convert", false);
        if (m_driverFactory) options.driverFactory = m_driverFactory;
        if (m_soundPlayer) options.soundPlayer = m_soundPlayer;
        if (m_setupCheck) options.setupCheck = m_setupCheck;
        if (m_midiPorts) options.midiPorts = m_midiPorts;
        m_app = std::make_unique<CKestrovaApp>(std::move(options));
        if (!m_app->Init()) return false;
        m_window = m_app->CreateMainWindow();
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window);
    }
    void Stop() {
        m_window = nullptr;
        m_app.reset();
    }
    bool Restart() {
        Stop();
        return Start();
    }
    void SetBus(const QString& bus) { m_bus = bus; }

    QString SettingsFile() const {
        return m_settingsFile.isEmpty() ? m_dir.filePath("kestrova.ini") : m_settingsFile;
    }
    // Another place for the settings (and so for the device listing beside them).
    void SetSettingsFile(const QString& file) { m_settingsFile = file; }
    QString DirPath() const { return m_dir.path(); }
    // A QSettings on the program's file, for planting values before Start() or reading them after Stop().
    std::unique_ptr<QSettings> Ini() const {
        return std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
    }

    template <class T> T* Find(const char* name) const {
        return m_window ? m_window->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    }

    CKestrovaApp* App() const { return m_app.get(); }
    CMainFrame* Window() const { return m_window; }
    CPageTabCtrl* Tabs() const { return m_window ? m_window->GetTabCtrl() : nullptr; }

    std::shared_ptr<CRecordingMessageBox> m_boxes = std::make_shared<CRecordingMessageBox>();
    std::shared_ptr<CRecordingDesktopOpener> m_opener = std::make_shared<CRecordingDesktopOpener>();
    // The setup check shown after a failed search (none by default: the bus is emulated).
    std::function<SetupReport()> m_setupCheck;
    // Replaces the emulated bus of the constructor.
    std::function<std::shared_ptr<IScsiDriver>()> m_driverFactory;
    std::shared_ptr<ISoundPlayer> m_soundPlayer; // null: the program's own player
    // Replaces the MIDI ports (null: one per emulated sampler).
    std::function<std::unique_ptr<IMidiPorts>()> m_midiPorts;

  private:
    QString m_bus;
    QTemporaryDir m_dir;
    QString m_settingsFile;
    std::unique_ptr<CKestrovaApp> m_app;
    CMainFrame* m_window = nullptr;
};
