#include <CLI/CLI.hpp>
#include <cstring>
#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/CliBus.h"
#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "cli/CliExitStatus.h"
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
    std::string revision;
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
    // Inquiry takes no address of its own, so the port has to point at this device before the
    // call. RunScan clears the address again after the last device.
    port.m_haId = info.adapter;
    port.m_target = info.target;
    port.m_lun = info.lun;
    char product[20];
    char vendor[12];
    char revision[5];
    uint8_t type = 0;
    port.Inquiry(product, vendor, type, revision);
    // The three text buffers start uninitialised, so they are read only when the request
    // completed. The status belongs to the port's latest request and must be read before another
    // one is made.
    if (port.LastRequest().SRB_Status == SS_COMP) {
        device.product = PrintableIdentification(product, sizeof product);
        device.vendor = PrintableIdentification(vendor, sizeof vendor);
        device.revision = PrintableIdentification(revision, sizeof revision);
        device.type = type;
    } else {
        device.product = PrintableIdentification(info.model.c_str(), info.model.size());
        device.vendor = PrintableIdentification(info.vendor.c_str(), info.vendor.size());
        // Keeps the low five bits, the device type; in the first INQUIRY byte the SCSI standard
        // puts the peripheral qualifier in the upper three. For example 0x25 gives 5, "cd/dvd".
        device.type = info.peripheral & 0x1F;
        device.error = port.LastErrorText();
    }
    return device;
}

// The peripheral device types by the short names lsscsi gives them.
std::string TypeName(uint8_t type) {
    static const char* const names[] = {"disk",    "tape",    "printer", "process", "worm",
                                        "cd/dvd",  "scanner", "optical", "mediumx", "comms",
                                        "(0xa)",   "(0xb)",   "storage", "enclosu", "sim dsk",
                                        "opti rd", "bridge",  "osd",     "adi"};
    // The table covers types 0 to 0x12. A type without a name, such as 0x13, is printed as
    // "(0x13)": six characters and the terminator, which fit the eight bytes of the buffer.
    if (type < sizeof names / sizeof names[0]) return names[type];
    if (type == 0x1E) return "wlun";
    if (type == 0x1F) return "no dev";
    char text[8];
    std::snprintf(text, sizeof text, "(0x%x)", unsigned(type));
    return text;
}

// One line as lsscsi prints it: [H:C:T:L], type, vendor, product, revision, node; the address is the
// one --device takes.
std::string DeviceLine(const ScannedDevice& d) {
    char address[32];
    std::snprintf(address, sizeof address, "[%d:%d:%d:%d]", d.info.adapter, d.info.path, d.info.target,
                  d.info.lun);
    const std::string node = PrintableIdentification(d.info.node.c_str(), d.info.node.size());
    const std::string revision = TrimRight(d.revision);
    char line[160];
    // The widths are minimum widths that line up the columns: "[0:0:5:0]" has 9 characters and
    // gets 4 spaces. An empty revision or node becomes "-", so that its column is never blank.
    std::snprintf(line, sizeof line, "%-13s %-7s %-8s %-16s %-4s  %s\n", address, TypeName(d.type).c_str(),
                  TrimRight(d.vendor).c_str(), TrimRight(d.product).c_str(),
                  revision.empty() ? "-" : revision.c_str(), node.empty() ? "-" : node.c_str());
    return line;
}

std::string AddressText(const ScsiDeviceInfo& info) {
    return std::to_string(info.adapter) + ":" + std::to_string(info.path) + ":" +
           std::to_string(info.target) + ":" + std::to_string(info.lun);
}

int RunScan(const ScanOptions& options) {
    CliDocument document("scan");
    document["devices"] = CliJson::array();
    auto finish = [&](const CliResult& result, int status) {
        if (!result.Completed()) std::cerr << "kestrova-cli scan: " << result.message << "\n";
        document.SetResult(result);
        if (options.json) document.Print();
        return status;
    };
    std::string error;
    auto driver = OpenBus(options.bus, error);
    if (!driver) return finish(CliFailure(CliOutcome::Failed, "no-adapter", error, "check-setup"), 1);
    CScsiPort port(driver);
    port.Rescan(0);

    std::vector<ScannedDevice> devices;
    for (const auto& record : port.Devices())
        devices.push_back(Question(port, record.info));
    port.ForgetCurrentAddress();

    CliJson list = CliJson::array();
    for (const auto& d : devices) {
        const std::string node = PrintableIdentification(d.info.node.c_str(), d.info.node.size());
        list.push_back({{"address", AddressJson(d.info.adapter, d.info.path, d.info.target, d.info.lun)},
                        {"node", node.empty() ? CliJson(nullptr) : CliJson(node)},
                        {"type", d.type},
                        {"type_name", TypeName(d.type)},
                        {"vendor", TrimRight(d.vendor)},
                        {"product", TrimRight(d.product)},
                        {"revision", TrimRight(d.revision)},
                        {"accessible", d.info.accessible},
                        {"error", d.error.empty() ? CliJson(nullptr) : CliJson("no-answer")},
                        {"message", d.error.empty() ? CliJson(nullptr) : CliJson(d.error)}});
        if (!d.error.empty()) document.AddProblem({node, "no-answer", AddressText(d.info) + ": " + d.error});
        if (!options.json) std::cout << DeviceLine(d);
    }
    document["devices"] = list;

    if (port.m_adapterCount == 0)
        return finish(
            CliFailure(CliOutcome::Failed, "no-adapter", NoAdapterText(*driver, options.bus), "check-setup"),
            1);
    if (devices.empty()) {
        std::string why = BusDiscoveryError(*driver);
        return finish(CliFailure(CliOutcome::Failed, "no-device",
                                 std::to_string(int(port.m_adapterCount)) +
                                     " SCSI adapter(s) found, but no device on them" +
                                     (why.empty() ? "" : " (" + why + ")") +
                                     ": check that the sampler is switched on, its cable and its SCSI id",
                                 "check-setup"),
                      1);
    }
    for (const auto& d : devices)
        if (!d.error.empty())
            std::cerr << "kestrova-cli scan: " << AddressText(d.info) << ": " << d.error << "\n";
    // A device that could not be questioned (typically no permission on /dev/sg*) may be the sampler.
    if (document.ProblemCount() == 0) return finish(CliResult{}, kCliSuccess);
    CliResult partial = CliFailure(
        CliOutcome::Partial, "no-answer",
        std::to_string(document.ProblemCount()) + " device(s) could not be questioned", "check-setup");
    document.SetResult(partial);
    if (options.json) document.Print();
    return kCliDeviceUnanswered;
}

CliCommandRegistrar scanCommand{
    {"scan", [](CLI::App& app) {
         // The setup function returns before the arguments are parsed, so the options live in a
         // shared_ptr: the parser writes into them and the returned function, which holds a copy
         // of the pointer, reads them later.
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
