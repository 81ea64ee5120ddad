#pragma once

#include <functional>
#include <string>
#include <vector>

// What a user needs before a real sampler can be used: the SCSI generic driver, an adapter, the sampler
// on it, and permission to open its node. Each finding says what is wrong and what to do next.

struct SetupDevice {
    int host = 0;
    int channel = 0;
    int target = 0;
    int lun = 0;
    int type = -1; // peripheral device type, -1 when unknown
    std::string vendor;
    std::string product;
    std::string node; // "/dev/sg3"; empty when the device has no SCSI generic node
    bool nodeExists = false;
    bool mayOpen = false;        // this user may read and write the node
    std::string group;           // the group that owns the node
    std::string joinCommand;     // how to get access, when mayOpen is false
    bool isSampler = false;      // a processor-type device from YAMAHA
    std::string Address() const; // "H:C:T:L" with the kernel's host number
};

struct SetupAdapter {
    int host = 0;
    std::string driver; // "sym53c8xx", "usb-storage", ...
    bool usb = false;
    std::vector<SetupDevice> devices;
};

enum class SetupFindingLevel { Ok, Problem, Hint };

struct SetupFinding {
    SetupFindingLevel level = SetupFindingLevel::Ok;
    std::string check; // "driver", "adapters", "device", "permission", "sampler"
    std::string text;  // one line: what was found and what to do next
};

struct SetupReport {
    bool sgLoaded = false;
    std::string sgHow; // "module", "built in" or empty
    std::vector<SetupAdapter> adapters;
    bool samplerFound = false;
    bool samplerReady = false; // found, and this user may open its node
    std::vector<SetupFinding> findings;
};

// Who asks: decides whether a node may be opened and which groups the user could join.
struct SetupIdentity {
    unsigned uid = 0;
    std::string userName;
    std::vector<unsigned> groups;      // the groups of this process (effective and supplementary)
    std::vector<std::string> memberOf; // groups the user is listed in (a new login may be pending)
    std::function<std::string(unsigned gid)> groupName;
    // Whether this process may read and write the node, as the kernel decides it (ACLs of the seat
    // included); the mode bits alone are not the answer.
    std::function<bool(const std::string& node)> mayReadWrite;
    // Whether the udev rule is where udev reads it (then a node it has not reached yet needs a trigger,
    // not an install).
    bool udevRuleInstalled = false;
    static SetupIdentity OfThisProcess();
};

// Where the udev rule of this program is installed (below the install prefix).
const char* UdevRulePath();

// Reads sysRoot (normally /sys) and devRoot (normally /dev). On platforms without sysfs it says so.
SetupReport RunSetupCheck(const std::string& sysRoot = "/sys", const std::string& devRoot = "/dev",
                          const SetupIdentity& identity = SetupIdentity::OfThisProcess());
