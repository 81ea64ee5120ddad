/*
 * Formats device addresses, names the udev rule's path and stands in for the setup check where
 * there is no Linux.
 */
#include "scsi/SetupCheck.h"

std::string SetupDevice::Address() const {
    return std::to_string(host) + ":" + std::to_string(channel) + ":" + std::to_string(target) + ":" +
           std::to_string(lun);
}

const char* UdevRulePath() {
#ifdef KESTROVA_UDEV_RULE
    return KESTROVA_UDEV_RULE;
#else
    return "/usr/lib/udev/rules.d/60-kestrova-sampler.rules";
#endif
}

#if !defined(__linux__)
// The function members stay empty here and calling one would throw; the RunSetupCheck below
// ignores its identity.
SetupIdentity SetupIdentity::OfThisProcess() {
    return {};
}

SetupReport RunSetupCheck(const std::string&, const std::string&, const SetupIdentity&) {
    SetupReport report;
    report.findings.push_back({SetupFindingLevel::Hint, "driver",
                               "This check reads the Linux SCSI generic driver; this system has none."});
    return report;
}
#endif
