#include "cli/CliProbeReport.h"

#include "cli/CliVersion.h"
#include "probe/ProbeQuestions.h"
#include "probe/ProbeReportText.h"
#include "smdi/SmdiCodes.h"

namespace {

nlohmann::json ExchangeJson(const ProbeExchange& e) {
    if (!e.done && e.error.empty()) return nullptr;
    return {{"answered", e.done},
            {"code", e.code},
            {"name", SmdiCodeName(e.code)},
            {"reply", e.reply},
            {"waits", e.waits},
            {"milliseconds", e.milliseconds},
            {"error", e.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.error)}};
}

} // namespace

void PrintProbeReport(std::ostream& out, const ProbeReport& report) {
    out << ProbeReportText(report, CliVersionText());
}

nlohmann::json ProbeReportJson(const ProbeReport& r) {
    nlohmann::json questions = nlohmann::json::array();
    for (const ProbeQuestion& q : ProbeQuestions(r))
        questions.push_back({{"id", q.id}, {"question", q.question}, {"answer", q.answer}});
    nlohmann::json write = nullptr;
    if (r.writeNumber != 0) {
        nlohmann::json times = nlohmann::json::array();
        for (const ProbeSendTime& t : r.sendTimes)
            times.push_back({{"pause_ms", t.pauseMs},
                             {"sent", t.sent},
                             {"seconds", t.seconds},
                             {"bytes_per_second", t.bytesPerSecond},
                             {"error", t.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(t.error)}});
        write = {
            {"number", r.writeNumber},
            {"written", r.written},
            {"header", ExchangeJson(r.headerBack)},
            {"differences", r.differences},
            {"audio_bit_exact", r.audioBitExact},
            {"frames_sent", r.framesSent},
            {"frames_back", r.framesBack},
            {"name_sent", r.nameSent},
            {"name_back", r.nameBack},
            {"sends", times},
            {"deleted", r.deleted},
            {"gone", r.goneChecked},
            {"left_behind", r.leftBehind.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.leftBehind)}};
    }
    return {{"version", KESTROVA_VERSION},
            {"node", r.node},
            {"inquiry",
             {{"bytes_36", r.inquiry36},
              {"bytes_96", r.inquiry96},
              {"device_type", r.deviceType},
              {"vendor", r.vendor},
              {"product", r.product},
              {"revision", r.revision}}},
            {"identify", ExchangeJson(r.identify)},
            {"listing",
             {{"listed", r.listed},
              {"first", r.firstNumber},
              {"last", r.lastNumber},
              {"held", r.held},
              {"requests", r.requests},
              {"milliseconds", r.listMilliseconds}}},
            {"empty_header", {{"number", r.emptyNumber}, {"exchange", ExchangeJson(r.emptyHeader)}}},
            {"held_header", {{"number", r.heldNumber}, {"exchange", ExchangeJson(r.heldHeader)}}},
            {"packet_length", {{"asked", r.packetAsked}, {"acknowledged", r.packetAcknowledged}}},
            {"transmit_midi",
             {{"tried", r.transmitTried}, {"accepted", r.transmitAccepted}, {"answer", r.transmitAnswer}}},
            {"midi", r.midiPort.empty()
                         ? nlohmann::json(nullptr)
                         : nlohmann::json{{"port", r.midiPort},
                                          {"identified", r.midiIdentified},
                                          {"identity", r.midiIdentity},
                                          {"identity_milliseconds", r.midiIdentityMilliseconds},
                                          {"parameter", r.midiParameter},
                                          {"parameter_milliseconds", r.midiParameterMilliseconds}}},
            {"write", write},
            {"questions", questions}};
}
