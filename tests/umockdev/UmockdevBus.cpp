#include "UmockdevBus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool UnderUmockdev() {
    // umockdev_in_mock_environment() wants a path in LD_PRELOAD; the wrapper gives just the name.
    const char* preload = std::getenv("LD_PRELOAD");
    // A substring match accepts both a bare library name and a full path; an unset variable counts
    // as not mocked.
    return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

UmockdevBus::UmockdevBus() : m_testbed(umockdev_testbed_new()) {}

UmockdevBus::~UmockdevBus() {
    // The bridge was given the testbed pointer, and members are destroyed only after this body, so
    // it must be released by hand before the unref.
    m_bridge.reset();
    g_object_unref(m_testbed);
}

bool UmockdevBus::AddScsiHost(int host) {
    char base[96];
    std::snprintf(base, sizeof base, "/devices/pci0000:00/0000:00:10.0/host%d", host);
    // Two records separated by a blank line: the host device, then its scsi_host class child
    // beneath it.
    std::string record = std::string("P: ") + base +
                         "\nE: SUBSYSTEM=scsi\nE: DEVTYPE=scsi_host\n\nP: " + base + "/scsi_host/host" +
                         std::to_string(host) + "\nE: SUBSYSTEM=scsi_host\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
        std::fprintf(stderr, "umockdev: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        return false;
    }
    return true;
}

std::string UmockdevBus::AddSgDevice(int n, int host, int channel, int target, int lun, int type,
                                     const std::string& vendor, const std::string& model) {
    char hctl[64];
    std::snprintf(hctl, sizeof hctl, "%d:%d:%d:%d", host, channel, target, lun);
    char base[160];
    // For host 0, channel 0, target 5, lun 0 the path ends in host0/target0:0:5/0:0:5:0.
    std::snprintf(base, sizeof base, "/devices/pci0000:00/0000:00:10.0/host%d/target%d:%d:%d/%s", host, host,
                  channel, target, hctl);
    char typeText[16];
    std::snprintf(typeText, sizeof typeText, "%d", type);
    std::string record = std::string("P: ") + base +
                         "\nE: SUBSYSTEM=scsi\nE: DEVTYPE=scsi_device\nA: type=" + typeText +
                         "\nA: vendor=" + vendor + "\nA: model=" + model + "\n\n";
    std::string sg = "sg" + std::to_string(n);
    // The link is relative to the sg directory: three levels up from 0:0:5:0/scsi_generic/sg1 is
    // target0:0:5, and adding 0:0:5:0 leads back to the SCSI device. Major 21 is the Linux SCSI
    // generic driver.
    record += std::string("P: ") + base + "/scsi_generic/" + sg + "\nN: " + sg +
              "\nE: SUBSYSTEM=scsi_generic\n" + "E: DEVNAME=/dev/" + sg +
              "\nE: MAJOR=21\nE: MINOR=" + std::to_string(n) + "\nL: device=../../../" + hctl + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
        std::fprintf(stderr, "umockdev: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        // An empty path tells the caller that the node was not added.
        return {};
    }
    return "/dev/" + sg;
}

std::string UmockdevBus::AddRawMidi(int card, const std::string& id) {
    const std::string base =
        "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/sound/card" + std::to_string(card);
    const std::string midi = "midiC" + std::to_string(card) + "D0";
    const std::string record = "P: " + base + "\nE: SUBSYSTEM=sound\nA: id=" + id + "\n\nP: " + base + "/" +
                               midi + "\nN: snd/" + midi + "\nE: SUBSYSTEM=sound\nE: DEVNAME=/dev/snd/" +
                               midi + "\nE: MAJOR=116\nE: MINOR=" + std::to_string(32 * card + 1) +
                               "\n\nP: " + base + "/controlC" + std::to_string(card) + "\nN: snd/controlC" +
                               std::to_string(card) + "\nE: SUBSYSTEM=sound\nE: MAJOR=116\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.c_str(), &error)) {
        std::fprintf(stderr, "umockdev: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        return {};
    }
    return "/dev/snd/" + midi;
}

namespace {

// umockdev's script data: bytes below 32 as '^' and the byte + 64, '^' itself as "^`".
std::string ScriptData(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        if (b < 32) {
            out += '^';
            out += char(b + 64);
        } else if (b == '^') {
            out += "^`";
        } else {
            out += char(b);
        }
    }
    return out;
}

} // namespace

bool UmockdevBus::ReplayMidi(const std::string& node, const MidiDialogue& dialogue,
                             const std::string& scriptPath) {
    std::FILE* script = std::fopen(scriptPath.c_str(), "wb");
    if (script == nullptr) return false;
    for (const auto& [written, answer] : dialogue) {
        std::fprintf(script, "w 0 %s\n", ScriptData(written).c_str());
        if (!answer.empty()) std::fprintf(script, "r 0 %s\n", ScriptData(answer).c_str());
    }
    std::fclose(script);
    GError* error = nullptr;
    if (!umockdev_testbed_load_script(m_testbed, node.c_str(), scriptPath.c_str(), &error)) {
        std::fprintf(stderr, "umockdev: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
        return false;
    }
    return true;
}

void UmockdevBus::UseBus(std::shared_ptr<IScsiDriver> bus) {
    // A second call destroys the earlier bridge, so pointers obtained from Bridge() before it are
    // no longer valid.
    m_bridge = std::make_unique<SgIoctlBridge>(m_testbed, std::move(bus));
}

bool UmockdevBus::Answer(const std::string& node, const ScsiDeviceInfo& device) {
    if (!m_bridge) return false;
    std::string error;
    if (!m_bridge->Attach(node, device, error)) {
        std::fprintf(stderr, "umockdev: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::string UmockdevBus::NodeFile(const std::string& node) const {
    // The returned string belongs to the caller, hence the copy before g_free.
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    std::string path = std::string(root) + node;
    g_free(root);
    return path;
}
