#include "cli/CliSampler.h"

#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "detect/SamplerModels.h"

namespace {

const char* How(CliSession& session, const SearchOutcome& outcome) {
    // Tested first because Identify also sets verified after a --device check, which would
    // otherwise read as the remembered address.
    if (!session.Options().device.empty()) return "device";
    return outcome.verified ? "verified" : "searched";
}

} // namespace

nlohmann::ordered_json SamplerJson(CliSession& session, const SearchOutcome& outcome) {
    const SamplerModel& model = SamplerModelFor(outcome.model);
    const uint8_t* a = session.Search().m_address;
    return {{"model", model.shortName},
            {"name", model.longName},
            {"address", AddressJson(a[0], a[1], a[2], a[3])},
            {"how", How(session, outcome)},
            {"emulated", session.IsEmulated()}};
}

std::string SamplerLine(CliSession& session, const SearchOutcome& outcome) {
    std::string how = How(session, outcome);
    std::string why = how == "device"     ? "checked at --device"
                      : how == "verified" ? "the remembered address, verified"
                                          : "found by searching every bus";
    return std::string(SamplerModelFor(outcome.model).longName) + " at " + session.AddressText() + " (" +
           why + (session.IsEmulated() ? ", emulated" : "") + ")";
}
