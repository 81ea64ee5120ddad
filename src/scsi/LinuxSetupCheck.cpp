#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scsi/LinuxSysfsScsi.h"
#include "scsi/SetupCheck.h"

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Quotes a word for pasting into a shell. "audio" stays as it is, "my group" becomes 'my group',
// and a quote inside closes the string, adds \' and opens it again. An empty word becomes '' so
// that it still counts as an argument.
std::string ShellWord(const std::string& word) {
    bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// udev reads packaged rules from /usr/lib (and /lib) only; one below another prefix must be copied.
std::string RuleAdvice(bool installed) {
    const std::string rule = UdevRulePath();
    if (installed)
        return "the udev rule " + rule +
               " is installed but has not reached this device yet: sudo udevadm trigger "
               "--subsystem-match=scsi_generic --action=change";
    const bool read = rule.rfind("/usr/lib/udev/", 0) == 0 || rule.rfind("/lib/udev/", 0) == 0;
    return "install the udev rule " + rule + " (it comes with the kestrova-cli package" +
           (read ? std::string() : "; udev reads it only from /etc/udev/rules.d, so copy it there") +
           "), then: sudo udevadm control --reload && sudo udevadm trigger";
}

// The group the udev rule gives a sampler's node to. No other group is advised: the group of a node
// the rule has not reached may be "disk", whose members may read and write every disk.
constexpr const char* kSamplerGroup = "audio";

// A node that is, or may be, a sampler's: a processor-type device (or one that does not say its type).
// Only these are checked for access; Kestrova never needs a disk.
bool MayBeSampler(const SetupDevice& device) {
    return device.type == 3 || device.type < 0;
}

void CheckNode(SetupDevice& device, const SetupIdentity& identity) {
    struct stat st {};
    device.nodeExists = stat(device.node.c_str(), &st) == 0;
    if (!device.nodeExists) return;
    device.group = identity.groupName ? identity.groupName(st.st_gid) : std::to_string(st.st_gid);
    const unsigned mode = st.st_mode;
    device.mayOpen = identity.mayReadWrite && identity.mayReadWrite(device.node);
    if (device.mayOpen || !MayBeSampler(device)) return;
    // Only the rule's own group is for joining; any other node is the rule's to give.
    const bool groupMayWrite = (mode & 0060) == 0060 && device.group == kSamplerGroup;
    if (!groupMayWrite) {
        device.joinCommand = RuleAdvice(identity.udevRuleInstalled);
        return;
    }
    const bool listed = std::find(identity.memberOf.begin(), identity.memberOf.end(), device.group) !=
                        identity.memberOf.end();
    if (listed)
        device.joinCommand = "you are in the group " + device.group +
                             " already, but this login began before: log out and in again";
    else
        device.joinCommand = "sudo usermod -aG " + ShellWord(device.group) + " " +
                             ShellWord(identity.userName.empty() ? "$USER" : identity.userName) +
                             ", then log out and in again (a new login is needed)";
}

std::string Describe(const SetupDevice& d) {
    std::string name = d.vendor;
    if (!d.product.empty()) name += (name.empty() ? "" : " ") + d.product;
    if (name.empty()) name = "(no name)";
    std::string type = d.type < 0 ? "type ?" : "type " + std::to_string(d.type);
    if (d.type == 3) type += " (processor)";
    if (d.type == 0) type += " (disk)";
    if (d.type == 5) type += " (CD/DVD)";
    return d.Address() + "  " + type + "  " + name + "  " + (d.node.empty() ? "no /dev/sg node" : d.node);
}

} // namespace

SetupIdentity SetupIdentity::OfThisProcess() {
    SetupIdentity identity;
    identity.uid = geteuid();
    if (struct passwd* pw = getpwuid(identity.uid); pw != nullptr && pw->pw_name != nullptr)
        identity.userName = pw->pw_name;
    identity.groups.push_back(getegid());
    int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> list(static_cast<size_t>(count));
        count = getgroups(count, list.data());
        for (int i = 0; i < count; ++i)
            identity.groups.push_back(list[size_t(i)]);
    }
    if (!identity.userName.empty()) {
        int n = 64;
        std::vector<gid_t> listed(static_cast<size_t>(n));
        if (getgrouplist(identity.userName.c_str(), getegid(), listed.data(), &n) < 0 && n > 0) {
            listed.resize(size_t(n));
            getgrouplist(identity.userName.c_str(), getegid(), listed.data(), &n);
        }
        for (int i = 0; i < n && i < int(listed.size()); ++i)
            if (struct group* gr = getgrgid(listed[size_t(i)]); gr != nullptr && gr->gr_name != nullptr)
                identity.memberOf.push_back(gr->gr_name);
    }
    identity.groupName = [](unsigned gid) {
        struct group* gr = getgrgid(gid);
        return gr != nullptr && gr->gr_name != nullptr ? std::string(gr->gr_name) : std::to_string(gid);
    };
    identity.mayReadWrite = [](const std::string& node) {
        return faccessat(AT_FDCWD, node.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
    };
    struct stat st {};
    identity.udevRuleInstalled =
        stat(UdevRulePath(), &st) == 0 || stat("/etc/udev/rules.d/60-kestrova-sampler.rules", &st) == 0;
    return identity;
}

namespace {

void Add(SetupReport& report, SetupFindingLevel level, const char* check, std::string text) {
    report.findings.push_back({level, check, std::move(text)});
}

// The adapters with their drivers, and the devices on each, in the order of their addresses.
void CollectAdapters(const SysfsScsiTree& tree, const std::string& devRoot, const SetupIdentity& identity,
                     SetupReport& report) {
    for (const SysfsScsiHost& host : tree.hosts) {
        SetupAdapter adapter;
        adapter.host = host.host;
        adapter.driver = host.driver;
        adapter.usb = host.usb;
        report.adapters.push_back(std::move(adapter));
    }
    for (const SysfsScsiDevice& found : tree.devices) {
        SetupDevice device;
        device.host = found.host;
        device.channel = found.channel;
        device.target = found.target;
        device.lun = found.lun;
        device.type = found.type;
        device.vendor = found.vendor;
        device.product = found.model;
        if (!found.sgName.empty()) device.node = devRoot + "/" + found.sgName;
        device.isSampler = device.type == 3 && device.vendor == "YAMAHA";
        if (!device.node.empty()) CheckNode(device, identity);
        auto it = std::find_if(report.adapters.begin(), report.adapters.end(),
                               [&](const SetupAdapter& a) { return a.host == device.host; });
        if (it == report.adapters.end()) {
            SetupAdapter adapter;
            adapter.host = device.host;
            report.adapters.push_back(adapter);
            it = report.adapters.end() - 1;
        }
        it->devices.push_back(std::move(device));
    }
    std::sort(report.adapters.begin(), report.adapters.end(),
              [](const SetupAdapter& a, const SetupAdapter& b) { return a.host < b.host; });
    for (auto& adapter : report.adapters)
        std::sort(adapter.devices.begin(), adapter.devices.end(),
                  [](const SetupDevice& a, const SetupDevice& b) {
                      return std::tie(a.channel, a.target, a.lun) < std::tie(b.channel, b.target, b.lun);
                  });
}

void CheckAdapterCount(SetupReport& report) {
    if (report.adapters.empty()) {
        Add(report, SetupFindingLevel::Problem, "adapters",
            "SCSI adapters: none. Connect a PCI SCSI card or a USB-SCSI adapter; if one is connected, its "
            "driver did not load (see: sudo dmesg | grep -i scsi)");
        return;
    }
    std::string hosts;
    for (const auto& adapter : report.adapters)
        hosts += (hosts.empty() ? "host" : ", host") + std::to_string(adapter.host);
    Add(report, SetupFindingLevel::Ok, "adapters",
        "SCSI adapters: " + std::to_string(report.adapters.size()) + " (" + hosts + ")");
}

// The SCSI generic driver: udev loads it for the first SCSI device, so without an adapter it is missing
// for a good reason.
void CheckGenericDriver(const std::string& sysRoot, SetupReport& report) {
    const bool classDir = IsDirectory(sysRoot + "/class/scsi_generic");
    const bool module = IsDirectory(sysRoot + "/module/sg");
    report.sgLoaded = classDir || module;
    if (report.sgLoaded) {
        report.sgHow = Exists(sysRoot + "/module/sg/initstate") || !module ? "module" : "built in";
        if (!module) report.sgHow.clear();
        Add(report, SetupFindingLevel::Ok, "driver",
            "SCSI generic driver (sg): loaded" + (report.sgHow.empty() ? "" : " (" + report.sgHow + ")"));
    } else if (report.adapters.empty()) {
        Add(report, SetupFindingLevel::Hint, "driver",
            "SCSI generic driver (sg): not loaded; it loads by itself once an adapter is connected");
    } else {
        Add(report, SetupFindingLevel::Problem, "driver",
            "SCSI generic driver (sg): not loaded. Load it: sudo modprobe sg");
    }
}

// May this user open the node? Asked of samplers only: a disk's node is none of ours.
void CheckPermission(const SetupDevice& device, SetupReport& report) {
    if (!MayBeSampler(device)) {
        Add(report, SetupFindingLevel::Ok, "permission",
            "  " + device.Address() + ": not a sampler (not a processor-type device); not checked");
    } else if (device.node.empty()) {
        if (report.sgLoaded)
            Add(report, SetupFindingLevel::Problem, "permission",
                "  " + device.Address() +
                    " has no SCSI generic node: the sg driver did not take it "
                    "(sudo modprobe -r sg && sudo modprobe sg)");
    } else if (!device.nodeExists) {
        Add(report, SetupFindingLevel::Problem, "permission",
            "  " + device.node +
                " is missing: udev did not create it (sudo udevadm control --reload && sudo udevadm "
                "trigger)");
    } else if (device.mayOpen) {
        Add(report, SetupFindingLevel::Ok, "permission", "  " + device.node + ": you may open it");
    } else {
        Add(report, SetupFindingLevel::Problem, "permission",
            "  " + device.node + ": you may not open it (group " + device.group + "): " + device.joinCommand);
    }
}

void CheckDevices(SetupReport& report) {
    for (const auto& adapter : report.adapters) {
        Add(report, SetupFindingLevel::Ok, "adapters",
            "Adapter host" + std::to_string(adapter.host) + ": " +
                (adapter.driver.empty() ? std::string("driver unknown") : "driver " + adapter.driver) +
                (adapter.usb ? " (USB)" : "") + ", " + std::to_string(adapter.devices.size()) + " device(s)");
        for (const auto& device : adapter.devices) {
            Add(report, SetupFindingLevel::Ok, "device", "  " + Describe(device));
            CheckPermission(device, report);
        }
    }
}

void CheckSampler(SetupReport& report) {
    const SetupDevice* sampler = nullptr;
    for (const auto& adapter : report.adapters)
        for (const auto& device : adapter.devices)
            if (device.isSampler && (sampler == nullptr || (!sampler->mayOpen && device.mayOpen)))
                sampler = &device;
    report.samplerFound = sampler != nullptr;
    report.samplerReady = sampler != nullptr && sampler->nodeExists && sampler->mayOpen;
    if (report.samplerReady) {
        Add(report, SetupFindingLevel::Ok, "sampler",
            "Sampler: YAMAHA " + sampler->product + " at " + sampler->Address() + " (" + sampler->node +
                "), ready");
    } else if (sampler != nullptr) {
        Add(report, SetupFindingLevel::Problem, "sampler",
            "Sampler: YAMAHA " + sampler->product + " at " + sampler->Address() +
                ", but not ready: see its node above. The udev rule " + UdevRulePath() +
                " gives the user at the seat and the group audio access to it");
    } else if (!report.adapters.empty()) {
        std::string rescan;
        for (const auto& adapter : report.adapters)
            rescan += (rescan.empty() ? "" : "; ") +
                      std::string("sudo sh -c 'echo \"- - -\" > /sys/class/scsi_host/host") +
                      std::to_string(adapter.host) + "/scan'";
        Add(report, SetupFindingLevel::Problem, "sampler",
            "Sampler: no processor-type device from YAMAHA. Switch the sampler on, then rescan: " + rescan);
        Add(report, SetupFindingLevel::Hint, "sampler",
            "Check: the sampler is switched on (before the rescan), its SCSI ID is not used twice on the "
            "chain (the adapter usually has 7), and the chain is terminated at both ends");
    } else {
        Add(report, SetupFindingLevel::Problem, "sampler", "Sampler: not found (no SCSI adapter)");
    }
}

} // namespace

SetupReport RunSetupCheck(const std::string& sysRoot, const std::string& devRoot,
                          const SetupIdentity& identity) {
    SetupReport report;
    CollectAdapters(ReadSysfsScsiTree(sysRoot), devRoot, identity, report);
    CheckAdapterCount(report);
    CheckGenericDriver(sysRoot, report);
    CheckDevices(report);
    CheckSampler(report);
    return report;
}
