// The text of --emulate as a user types it: parsed, and where it parses, built into a bus whose every
// device is asked INQUIRY and, for a sampler, Master Identify. Nothing may read outside the text or grow
// with the numbers it names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/CEmulatedBus.h"
#include "emulator/EmulatorDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EmulatorDescription parsed;
    std::string error;
    if (!ParseEmulatorDescription(text, parsed, error)) return 0;
    auto bus = CEmulatedBus::Create(text, error);
    if (!bus) return 0;
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 96, 0};
    // SMDI Master Identify in a SEND (6) of 11 bytes, then the RECEIVE (6) of its answer.
    const uint8_t identify[11] = {'S', 'M', 'D', 'I', 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    const uint8_t send[6] = {0x0A, 0, 0, 0, sizeof identify, 0};
    const uint8_t receive[6] = {0x08, 0, 0, 0, 128, 0};
    for (uint8_t adapter = 0; adapter < bus->AdapterCount(); ++adapter) {
        std::vector<ScsiDeviceInfo> devices;
        if (!bus->OpenAdapter(adapter) || !bus->ListDevices(adapter, devices)) continue;
        for (const ScsiDeviceInfo& device : devices) {
            uint8_t reply[128] = {};
            ScsiCommand command;
            command.cdb = inquiry;
            command.cdbLen = 6;
            command.direction = ScsiDirection::In;
            command.data = reply;
            command.dataLen = 96;
            bus->Execute(device, command);
            if ((reply[0] & 0x1F) != 3) continue;
            command.cdb = send;
            command.direction = ScsiDirection::Out;
            command.data = const_cast<uint8_t*>(identify);
            command.dataLen = sizeof identify;
            bus->Execute(device, command);
            command.cdb = receive;
            command.direction = ScsiDirection::In;
            command.data = reply;
            command.dataLen = sizeof reply;
            bus->Execute(device, command);
        }
    }
    return 0;
}
