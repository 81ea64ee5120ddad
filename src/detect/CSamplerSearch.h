#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "scsi/CProgressCallback.h"

class CScsiPort;
class IPreferencesView;
class IScsiPortHolder;
class ISettingsStore;

// What one press of the search button did.
struct SearchOutcome {
    int model = 0;         // 1 to 3 when a sampler was identified, else 0
    bool verified = false; // identified by verifying the remembered address (no full search)
    bool searched = false; // a full search of every bus ran
    bool listed = false;   // the full search wrote the device listing
    std::string inUse;     // another program held a device, so nothing was questioned: why
};

// The sampler search and the remembered target of the Preferences page, without a window.
// A Qt page implements IPreferencesView, owns one of these and calls OnSearch from its button;
// Ctrl is read by the page (QGuiApplication::queryKeyboardModifiers) and handed in.
// The page runs OnSearch on a worker thread; the view's calls come from that thread.
class CSamplerSearch {
  public:
    CSamplerSearch(IScsiPortHolder& ports, ISettingsStore& settings, IPreferencesView& view);

    // Page start: reads the remembered detection and shows one of the two start states.
    void LoadRemembered();
    // Button 1002.
    SearchOutcome OnSearch(bool ctrlHeld);
    // Model number found at the remembered address, or 0.
    int VerifyRemembered(CScsiPort& port);
    // Model number found by questioning every device, or 0.
    int SearchAll(CScsiPort& port, bool listing);
    // Checks the device at one address for each supported model (the CLI's --device).
    // Records and shows the detection like a search; returns the model or 0.
    int VerifyAddress(CScsiPort& port, uint8_t adapter, uint8_t path, uint8_t target, uint8_t lun);
    void ShowDetected(int model);
    void ShowNotVerified();

    // The safety gate of every transfer: true only when this port's current address is the one that
    // the last search or verification identified as a supported sampler.
    bool IsSamplerIdentified(const CScsiPort& port) const;
    int IdentifiedModel() const { return m_identifiedModel; }
    // A holder that replaces the port outside OnSearch calls this: a new port is identified by nothing.
    void ForgetIdentification();
    // Empty, or why the last search or verification questioned nothing: another program held a device.
    const std::string& InUseError() const { return m_inUse; }

    bool m_verifyPending = false;
    uint8_t m_address[4] = {0, 0, 0, 0}; // adapter, path id, target id, LUN
    std::string m_modelName = "No Sampler";
    std::string m_modelShort = "Ax000";
    CProgressCallback m_rangeCallback;
    CProgressCallback m_stepCallback;

    // Injectable for tests: the 100 ms pause after a search, and the local time of a detection.
    std::function<void(int ms)> m_sleep;
    std::function<std::tm()> m_localTime;

    // The settings value that holds the last detection's text, and its value when nothing was detected.
    static constexpr const char* kStampKey = "TimeStamp";
    static constexpr const char* kNoDetection = "\nNone";

    // " Time: %m-%d-%Y, %H:%M:%S" part included.
    static std::string DetectionText(const std::string& longName, const uint8_t address[4],
                                     const std::tm& when);

  private:
    void FinishProgress();
    void RecordIdentified(const CScsiPort* port, int model);
    uint8_t ReadAddressByte(const char* key) const;

    IScsiPortHolder& m_ports;
    ISettingsStore& m_settings;
    IPreferencesView& m_view;

    const CScsiPort* m_pIdentifiedPort = nullptr;
    uint8_t m_identifiedHa = 0, m_identifiedTarget = 0, m_identifiedLun = 0;
    int m_identifiedModel = 0;
    std::string m_inUse;
};
