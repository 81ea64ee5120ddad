#pragma once

#include <umockdev.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SgIoctlBridge.h"
#include "scsi/IScsiDriver.h"

// True when the preload library redirects /sys and /dev (umockdev-wrapper).
bool UnderUmockdev();

// A umockdev testbed holding SCSI hosts and their sg nodes as the kernel shows them in sysfs.
class UmockdevBus {
  public:
    UmockdevBus();
    ~UmockdevBus();
    UmockdevBus(const UmockdevBus&) = delete;
    UmockdevBus& operator=(const UmockdevBus&) = delete;

    // Adds the SCSI host /sys/class/scsi_host/host<host> (call before its devices).
    bool AddScsiHost(int host);
    // Adds /sys/class/scsi_generic/sg<n> with device link "host:channel:target:lun" and the scsi_device
    // attributes type, vendor and model, and the node /dev/sg<n>. Returns the node path.
    std::string AddSgDevice(int n, int host, int channel, int target, int lun, int type,
                            const std::string& vendor, const std::string& model);
    // Adds sound card <card> named id with the raw MIDI node /dev/snd/midiC<card>D0, as ALSA shows a USB
    // MIDI interface. Returns the node path.
    std::string AddRawMidi(int card, const std::string& id);
    // The node replays a dialogue: each pair is what the program must write (checked byte for byte) and
    // what the device answers (empty: nothing). The script is written to scriptPath.
    using MidiDialogue = std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>>;
    bool ReplayMidi(const std::string& node, const MidiDialogue& dialogue, const std::string& scriptPath);
    // The bus whose devices answer the SG ioctls (a test bus, or the emulated one).
    void UseBus(std::shared_ptr<IScsiDriver> bus);
    // SG ioctls on node go to `device` of that bus.
    bool Answer(const std::string& node, const ScsiDeviceInfo& device);
    // Path of the node's file inside the testbed (to change its permissions).
    std::string NodeFile(const std::string& node) const;

    UMockdevTestbed* Testbed() { return m_testbed; }
    SgIoctlBridge* Bridge() { return m_bridge.get(); }

  private:
    UMockdevTestbed* m_testbed;
    std::unique_ptr<SgIoctlBridge> m_bridge;
};
