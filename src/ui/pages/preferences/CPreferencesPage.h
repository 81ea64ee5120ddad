#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "detect/CSamplerSearch.h"
#include "detect/IPreferencesView.h"
#include "midilink/MidiSampler.h"
#include "settings/MidiPortSetting.h"
#include "ui/app/CWorkerThread.h"

class CKestrovaApp;
class CMidiSettingsBox;
class CPageTabCtrl;
class CStaticLink;
class QCheckBox;
class QSpinBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The first page: finds the sampler (or verifies the remembered one) and shows what was found.
// The search runs on a worker thread so the window keeps painting; everything it shows comes back
// as queued calls. The button stays disabled and the tabs locked until it ends.
class CPreferencesPage : public QWidget, public IPreferencesView {
    Q_OBJECT
  public:
    explicit CPreferencesPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CPreferencesPage() override;

    // Red icon, "Not Verified", the Verify caption; called by the transfer when the sampler does not answer
    // as expected. samplerGone: it stopped answering, and the page says what to do.
    void ShowNotVerified(bool samplerGone = true);

    // searchButton. ctrlHeld: write the device listing and open it.
    void OnSearch(bool ctrlHeld);
    bool IsSearching() const { return m_bSearching; }
    const SearchOutcome& LastOutcome() const { return m_lastOutcome; }
    // "Test the sampler": the probe's report in a dialog of its own (read-only; the other pages wait).
    void OnProbe();

    // The listing file the Ctrl search writes, and a click on the device group opens.
    QString ListingPath() const;
    void OnOpenDeviceListing();

    CSamplerSearch& GetSearch() { return *m_pSearch; }
    CPageTabCtrl* m_pTabCtrl = nullptr;

    // IPreferencesView: may be called from the search thread.
    void ShowSampler(SamplerShown shown, const std::string& modelName) override;
    void ShowLastDetection(const std::string& detection) override;
    void ShowVerifyFirst() override;
    void SetDetectedIcon(bool detected) override;
    void ShowModel(int model) override;
    void SetProgressRange(int max) override;
    void SetProgressPos(int pos) override;
    void StepProgress() override;
    void RedrawNow() override;
    void AllowPageSwitch(bool allow) override;

  signals:
    // After each search or verification, with the model found (0: none).
    void searchFinished(int model);
    // The MIDI port or device number was changed here.
    void midiChoiceChanged();

  protected:
    // A new palette (a dark theme, say) gives the advice line a red that can be read on it.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setupUi();
    QGroupBox* setupFindGroup();
    QHBoxLayout* setupStateRow(QGroupBox* findGroup);
    // The fix, the pause between packets, the conversion and the MIDI port.
    void setupTransferSettings(QVBoxLayout* layout);
    QGroupBox* setupDeviceGroup();
    QGroupBox* setupModelGroup();
    // Lists the MIDI ports again and shows the chosen one.
    void ShowMidiPorts();
    void OnMidiChoice(const MidiPortChoice& choice);
    // "Find the sampler here": the identity request on the chosen port, on the worker.
    void OnFindOnMidi();
    void ShowMidiFound(const MidiPortChoice& choice, MidiSamplerFound found,
                       const MidiIdentifyResult& identity, const std::string& error);
    void ForgetMidiSampler();
    // Whether the last SCSI search leaves the other pages open.
    bool ScsiSamplerFound() const { return m_lastOutcome.model > 0 && m_bSearchAllowsSwitch; }
    void ApplyAdviceColour();
    void setupConnections();
    void OnSearchFinished(const SearchOutcome& outcome);
    void ShowAdvice(const QString& text);
    // In the desktop's text viewer; when there is none, a box names the file.
    void OpenListing(const QString& path);
    void ShowDevices();
    template <class F> void OnGuiThread(F&& apply);

    CKestrovaApp* m_pApp;
    std::unique_ptr<CSamplerSearch> m_pSearch;
    CWorkerThread m_worker; // the search
    bool m_bSearching = false;
    SearchOutcome m_lastOutcome;
    bool m_bSearchAllowsSwitch = false;
    Qt::KeyboardModifiers m_clickModifiers;
    std::string m_strModelShort = "Ax000";

    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pSearchButton = nullptr;
    QPushButton* m_pProbeButton = nullptr;
    QLabel* m_pStateIcon = nullptr;
    CStaticLink* m_pModelLabel = nullptr;
    QLabel* m_pDetectionLabel = nullptr;
    QLabel* m_pAdviceLabel = nullptr;
    QCheckBox* m_pFixCheck = nullptr;
    QSpinBox* m_pPacketPause = nullptr; // "Pause between packets", ms
    CMidiSettingsBox* m_pMidiBox = nullptr;
    QGroupBox* m_pDeviceGroup = nullptr;
    QLabel* m_pXpHint = nullptr;
    QLabel* m_pVistaHint = nullptr;
    QLabel* m_pDeviceHint = nullptr;
    CStaticLink* m_pDeviceList = nullptr;
    QGroupBox* m_pModelGroup = nullptr;
    QLabel* m_pBulkPicture = nullptr;
};
