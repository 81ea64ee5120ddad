#include <cstring>
#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/CliBus.h"
#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/CScsiPort.h"
#include "scsi/DeviceListing.h"

namespace {

struct ScanOptions {
    CliBusOptions bus;
    bool json = false;
};

struct ScannedDevice {
    ScsiDeviceInfo info;
    std::string vendor;
    std::string product;
    uint8_t type = 0;
    std::string error;
};

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// INQUIRY every device; where it fails, show what the platform told about the device.
ScannedDevice Question(CScsiPort& port, const ScsiDeviceInfo& info) {
    ScannedDevice device;
    device.info = info;
    port.m_haId = info.adapter;
    port.m_target = info.target;
    port.m_lun = info.lun;
    char product[20];
    char vendor[12];
    uint8_t type = 0;
    port.Inquiry(product, vendor, type);
    if (port.LastRequest().SRB_Status == SS_COMP) {
        device.product = PrintableIdentification(product, sizeof product);
        device.vendor = PrintableIdentification(vendor, sizeof vendor);
        device.type = type;
    } else {
        device.product = PrintableIdentification(info.model.c_str(), info.model.size());
        device.vendor = PrintableIdentification(info.vendor.c_str(), info.vendor.size());
        device.type = info.peripheral & 0x1F;
        device.error = port.LastErrorText();
    }
    return device;
}

int RunScan(const ScanOptions& options) {
    std::string error;
    auto driver = OpenBus(options.bus, error);
    if (!driver) {
        std::cerr << "kestrova-cli scan: " << error << "\n";
        return 1;
    }
    CScsiPort port(driver);
    port.Rescan(0);

    std::vector<ScannedDevice> devices;
    for (const auto& record : port.Devices())
        devices.push_back(Question(port, record.info));
    port.ForgetCurrentAddress();

    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& d : devices) {
            list.push_back({{"adapter", d.info.adapter},
                            {"path", d.info.path},
                            {"target", d.info.target},
                            {"lun", d.info.lun},
                            {"node", PrintableIdentification(d.info.node.c_str(), d.info.node.size())},
                            {"type", d.type},
                            {"vendor", TrimRight(d.vendor)},
                            {"product", TrimRight(d.product)},
                            {"accessible", d.info.accessible},
                            {"error", d.error}});
        }
        std::cout << JsonText(nlohmann::ordered_json{{"devices", list}}) << "\n";
    } else {
        for (const auto& d : devices) {
            std::cout << FormatDeviceLine(d.info.adapter, d.info.target, d.info.lun, d.product.c_str(),
                                          d.product.size(), d.vendor.c_str(), d.vendor.size(), d.type);
        }
    }

    if (port.m_adapterCount == 0) {
        std::cerr << "kestrova-cli scan: " << NoAdapterText(*driver, options.bus) << "\n";
        return 1;
    }
    if (devices.empty()) {
        std::string why = BusDiscoveryError(*driver);
        std::cerr << "kestrova-cli scan: " << int(port.m_adapterCount)
                  << " SCSI adapter(s) found, but no device on "
                  << "them" << (why.empty() ? "" : " (" + why + ")")
                  << ": check that the sampler is switched on, its cable and its SCSI id\n";
        return 1;
    }
    int failed = 0;
    for (const auto& d : devices) {
        if (d.error.empty()) continue;
        ++failed;
        std::cerr << "kestrova-cli scan: Ha:" << int(d.info.adapter) << " Ta:" << int(d.info.target)
                  << " Lu:" << int(d.info.lun) << ": " << d.error << "\n";
    }
    // A device that could not be questioned (typically no permission on /dev/sg*) may be the sampler.
    return failed != 0 ? 3 : 0;
}

CliCommandRegistrar registrar{
    {"scan", [](CLI::App& app) {
         auto options = std::make_shared<ScanOptions>();
         auto* command = app.add_subcommand("scan", "List every SCSI device on every adapter (INQUIRY only)");
         AddBusOptions(command, options->bus);
         command->add_flag("--json", options->json, "Print the devices as JSON");
         command->footer("Prints [H:C:T:L], type, vendor, product, revision and node of each device, as "
                         "lsscsi does; the address is the one --device takes.\n\n--emulate BUS:\n" +
                         std::string(EmulatorDescriptionHelp()));
         return std::function<int()>([options] { return RunScan(*options); });
     }}};

} // namespace
