#include "detect/CSamplerSearch.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/LocalTime.h"
#include "detect/IPreferencesView.h"
#include "detect/IScsiPortHolder.h"
#include "detect/SamplerModels.h"
#include "scsi/CScsiPort.h"
#include "settings/ISettingsStore.h"

namespace {

constexpr const char* kDetectionPrefix = "Last Successful Detection: ";
constexpr const char* kVerifyCaption = "Verify Yamaha A3000/A4000/A5000 Sampler";
constexpr const char* kNotVerified = "Not Verified";

bool IsSupportedModel(int model) {
    return model >= 1 && model <= kSamplerModelCount;
}

} // namespace

// The callbacks capture this, so the object must stay in place for as long as they can be called.
CSamplerSearch::CSamplerSearch(IScsiPortHolder& ports, ISettingsStore& settings, IPreferencesView& view)
    : m_rangeCallback([this](int n) { m_view.SetProgressRange(n); }),
      m_stepCallback([this](int) { m_view.StepProgress(); }),
      m_sleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      m_localTime([] { return LocalTime(std::time(nullptr)); }), m_ports(ports), m_settings(settings),
      m_view(view) {}

uint8_t CSamplerSearch::ReadAddressByte(const char* key) const {
    // An address part outside one byte was not written by us: read it as never written.
    int value = m_settings.GetProfileInt(kSettingsSection, key, 0);
    // A plain cast would turn 300 into 44 and point at a different device.
    return (value < 0 || value > 255) ? 0 : uint8_t(value);
}

void CSamplerSearch::LoadRemembered() {
    std::string stamp = m_settings.GetProfileString(kSettingsSection, kStampKey, kNoDetection);
    if (stamp == kNoDetection) {
        m_verifyPending = false;
        m_view.SetModelLabel(m_modelName);
    } else {
        m_view.SetModelLabel(kNotVerified);
        m_view.SetSearchCaption(kVerifyCaption);
        m_address[0] = ReadAddressByte("HaId");
        m_address[1] = ReadAddressByte("Path");
        m_address[2] = ReadAddressByte("Targed");
        m_address[3] = ReadAddressByte("Lun");
        m_verifyPending = true;
    }
    m_view.SetDetectionLabel(kDetectionPrefix + stamp);
}

SearchOutcome CSamplerSearch::OnSearch(bool ctrlHeld) {
    SearchOutcome outcome;
    // Runs at most twice. A failed verification clears m_verifyPending, so the second pass, on a
    // newly created port, goes to SearchAll and returns.
    for (;;) {
        bool listing = false;
        if (ctrlHeld) {
            // Ctrl skips the remembered address and asks the full search for a listing.
            m_verifyPending = false;
            listing = true;
        }
        m_inUse.clear();
        CScsiPort* port = m_ports.CreateScsiPort();
        if (port == nullptr) {
            // Drops the old record too, so a hit from an earlier search cannot keep the transfer
            // gate open.
            RecordIdentified(nullptr, 0);
            ShowNotVerified();
            return outcome;
        }
        // Every device the search may question is ours alone until it ends.
        auto locks = port->LockDevices(m_inUse);
        // Without the locks no device is questioned, and the reason goes to the caller in inUse.
        // The remembered detection in the settings is left alone.
        if (!locks) {
            port->ForgetCurrentAddress();
            RecordIdentified(nullptr, 0);
            ShowNotVerified();
            outcome.inUse = m_inUse;
            return outcome;
        }
        if (m_verifyPending) {
            int model = VerifyRemembered(*port);
            if (model > 0) {
                ShowDetected(model);
                m_view.AllowPageSwitch(true);
                outcome.model = model;
                outcome.verified = true;
                return outcome;
            }
            // Not there any more: scan again and question every device.
            m_verifyPending = false;
            // Ending the pass destroys locks before the next port is created and locked.
            continue;
        }
        int model = SearchAll(*port, listing);
        outcome.searched = true;
        outcome.listed = listing;
        if (model > 0) {
            ShowDetected(model);
            m_view.AllowPageSwitch(true);
            outcome.model = model;
        } else {
            ShowNotVerified();
        }
        return outcome;
    }
}

int CSamplerSearch::VerifyRemembered(CScsiPort& port) {
    int last = m_settings.GetProfileInt(kSettingsSection, "LastModel", -1);
    // Covers a missing entry, which reads as -1, and a stored 0. There is no model to compare
    // with, so the port is not asked and OnSearch moves on to the full search.
    if (last < 1) {
        port.ForgetCurrentAddress();
        RecordIdentified(nullptr, 0);
        return 0;
    }
    // Read again from the settings, which replaces whatever m_address held before the call.
    m_address[0] = ReadAddressByte("HaId");
    m_address[1] = ReadAddressByte("Path");
    m_address[2] = ReadAddressByte("Targed");
    m_address[3] = ReadAddressByte("Lun");
    port.m_haId = m_address[0];
    port.m_target = m_address[2];
    port.m_lun = m_address[3];
    // Numbers above 255 keep their low byte, as the verification takes them.
    uint8_t wanted = uint8_t(last);
    int model = port.VerifyDevice(SamplerModelFor(last).product, kSamplerVendor, wanted, m_rangeCallback,
                                  m_stepCallback);
    FinishProgress();
    // Only a supported model is an identified sampler, whatever a device calls itself.
    if (!IsSupportedModel(model)) model = 0;
    if (model == 0) port.ForgetCurrentAddress();
    // RecordIdentified copies the address from the port, so it has to come after the port's fields
    // are set.
    RecordIdentified(model ? &port : nullptr, model);
    return model;
}

int CSamplerSearch::SearchAll(CScsiPort& port, bool listing) {
    // Goes in packed from m_address and is unpacked after a hit, so that m_address, the port and
    // the record name the same device. Without a hit m_address keeps its old parts.
    uint32_t address = MakeScsiAddress(m_address[0], m_address[1], m_address[2], m_address[3]);
    int model = port.FindSampler(SamplerProducts(), SamplerVendors(), uint8_t(kSamplerModelCount), address,
                                 m_rangeCallback, m_stepCallback, listing);
    FinishProgress();
    if (!IsSupportedModel(model)) model = 0;
    if (model > 0) {
        m_address[0] = ScsiAddressAdapter(address);
        m_address[1] = ScsiAddressPath(address);
        m_address[2] = ScsiAddressTarget(address);
        m_address[3] = ScsiAddressLun(address);
        port.m_haId = m_address[0];
        port.m_target = m_address[2];
        port.m_lun = m_address[3];
    } else {
        // Nothing found: the port points at no device, so no transfer can start.
        port.ForgetCurrentAddress();
    }
    RecordIdentified(model ? &port : nullptr, model);
    return model;
}

// Locks and questions one device only. The path takes no part in the lock or the check; it is just
// stored with a hit. On failure m_address and the settings keep the earlier detection.
int CSamplerSearch::VerifyAddress(CScsiPort& port, uint8_t adapter, uint8_t path, uint8_t target,
                                  uint8_t lun) {
    int found = 0;
    auto locks = port.LockDevice(adapter, target, lun, m_inUse);
    if (!locks) {
        port.ForgetCurrentAddress();
        RecordIdentified(nullptr, 0);
        ShowNotVerified();
        return 0;
    }
    // Stops at the first match: for an A4000, model 1 fails, model 2 matches and model 3 is not
    // tried.
    for (int model = 1; model <= kSamplerModelCount && found == 0; ++model) {
        // A failed verification forgets the address, so it is set again for each model.
        port.m_haId = adapter;
        port.m_target = target;
        port.m_lun = lun;
        found = port.VerifyDevice(SamplerModelFor(model).product, kSamplerVendor, uint8_t(model),
                                  m_rangeCallback, m_stepCallback);
        // A number outside 1 to 3 counts as no match, so the loop goes on to the next model.
        if (!IsSupportedModel(found)) found = 0;
    }
    FinishProgress();
    if (found == 0) {
        port.ForgetCurrentAddress();
        RecordIdentified(nullptr, 0);
        ShowNotVerified();
        return 0;
    }
    // Set before ShowDetected, which saves these bytes and puts them in the detection text.
    m_address[0] = adapter;
    m_address[1] = path;
    m_address[2] = target;
    m_address[3] = lun;
    RecordIdentified(&port, found);
    ShowDetected(found);
    m_view.AllowPageSwitch(true);
    return found;
}

// For address 0, 0, 3, 0 the second line begins "SCSI: 0:0:3:0" and the time follows on the same
// line. Four values of 255 make 22 characters, well inside the buffer.
std::string CSamplerSearch::DetectionText(const std::string& longName, const uint8_t address[4],
                                          const std::tm& when) {
    char scsi[64];
    std::snprintf(scsi, sizeof scsi, "\nSCSI: %d:%d:%d:%d", address[0], address[1], address[2], address[3]);
    char time[64] = {};
    // When strftime returns 0 the buffer's contents are unspecified, so the time is left out.
    if (std::strftime(time, sizeof time, " Time: %m-%d-%Y, %H:%M:%S", &when) == 0) time[0] = '\0';
    return longName + scsi + time;
}

void CSamplerSearch::ShowDetected(int model) {
    const SamplerModel& row = SamplerModelFor(model);
    m_modelName = row.longName;
    m_modelShort = row.shortName;
    m_settings.WriteProfileInt(kSettingsSection, "Model", model);
    m_view.SetDetectedIcon(model != 0);
    m_view.SetModelLabel(m_modelName);
    m_settings.WriteProfileString(kSettingsSection, "DeviceName", m_modelName);
    m_settings.WriteProfileInt(kSettingsSection, "LastModel", model);
    std::string text = DetectionText(m_modelName, m_address, m_localTime());
    m_settings.WriteProfileInt(kSettingsSection, "HaId", m_address[0]);
    m_settings.WriteProfileInt(kSettingsSection, "Path", m_address[1]);
    m_settings.WriteProfileInt(kSettingsSection, "Targed", m_address[2]);
    m_settings.WriteProfileInt(kSettingsSection, "Lun", m_address[3]);
    m_settings.WriteProfileString(kSettingsSection, kStampKey, text);
    m_view.SetDetectionLabel(kDetectionPrefix + text);
    m_view.SetModelHints("Windows Xp: Make sure you see an \"ACTIVATED\" " + m_modelShort,
                         "Windows Vista: Make sure you see a \"DEACTIVATED\" " + m_modelShort, m_modelShort);
    m_view.SetModelPicture(model >= 2);
    char fix[160];
    std::snprintf(fix, sizeof fix,
                  "Fix %s SMDI Bug: Last 4 samples not transmitted if whole range is not looped.",
                  m_modelShort.c_str());
    m_view.SetFixCaption(fix);
    m_view.RedrawNow();
}

// Changes the view only; the settings, m_address and m_modelName still describe the last
// detection.
void CSamplerSearch::ShowNotVerified() {
    m_view.SetDetectedIcon(false);
    m_view.SetModelLabel(kNotVerified);
    m_view.SetSearchCaption(kVerifyCaption);
    m_view.RedrawNow();
}

// Compares the port object as well as its address. If target 3 was identified and the port is then
// set to target 4, the answer is false until it points at 3 again.
bool CSamplerSearch::IsSamplerIdentified(const CScsiPort& port) const {
    return m_pIdentifiedPort == &port && IsSupportedModel(m_identifiedModel) && !port.HasNoCurrentDevice() &&
           port.m_haId == m_identifiedHa && port.m_target == m_identifiedTarget &&
           port.m_lun == m_identifiedLun;
}

void CSamplerSearch::ForgetIdentification() {
    RecordIdentified(nullptr, 0);
}

void CSamplerSearch::FinishProgress() {
    m_view.SetProgressRange(100);
    m_view.SetProgressPos(100);
    // Keeps the full bar visible for a moment before the reset. An empty m_sleep is skipped, since
    // calling it would throw.
    if (m_sleep) m_sleep(100);
    m_view.SetProgressPos(0);
}

// The port is neither owned nor dereferenced later, only compared. As a new port could reuse a
// freed one's memory, the record must be cleared when a port is replaced. A null port stores model
// 0 and the no-device address.
void CSamplerSearch::RecordIdentified(const CScsiPort* port, int model) {
    m_pIdentifiedPort = port;
    m_identifiedModel = port ? model : 0;
    m_identifiedHa = port ? port->m_haId : kScsiNoDeviceHa;
    m_identifiedTarget = port ? port->m_target : kScsiNoDeviceHa;
    m_identifiedLun = port ? port->m_lun : kScsiNoDeviceHa;
}
