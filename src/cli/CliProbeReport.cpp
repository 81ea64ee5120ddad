#include "cli/CliProbeReport.h"

#include <cstdio>

#include "cli/CliOutput.h"
#include "cli/CliVersion.h"
#include "probe/ProbeQuestions.h"
#include "smdi/SmdiCodes.h"

namespace {

std::string Milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

std::string ExchangeLine(const ProbeExchange& e) {
    if (!e.done) return e.error.empty() ? "not asked" : "no answer: " + e.error;
    std::string line = std::string(SmdiCodeName(e.code)) + " in " + Milliseconds(e.milliseconds);
    if (e.waits > 0) line += " after " + std::to_string(e.waits) + " Wait";
    return line + ": " + e.reply;
}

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

void PrintProbeReport(std::ostream& out, const ProbeReport& r) {
    out << "Kestrova probe report (" << CliVersionText() << ")\n";
    out << "Device:        " << int(r.host) << ":" << int(r.channel) << ":" << int(r.target) << ":"
        << int(r.lun) << " " << PrintableText(r.node) << "\n";
    out << "INQUIRY (36):  " << (r.inquiry36.empty() ? "failed" : r.inquiry36) << "\n";
    out << "INQUIRY (96):  " << (r.inquiry96.empty() ? "failed" : r.inquiry96) << "\n";
    out << "Master Identify: " << ExchangeLine(r.identify) << "\n";
    if (r.listed)
        out << "Listing:       numbers " << r.firstNumber << " to " << r.lastNumber << ", " << r.held.size()
            << " held, " << r.requests << " requests in " << Milliseconds(r.listMilliseconds) << "\n";
    if (r.emptyNumber != 0)
        out << "Header of " << r.emptyNumber << " (empty): " << ExchangeLine(r.emptyHeader) << "\n";
    if (r.heldNumber != 0)
        out << "Header of " << r.heldNumber << " (held): " << ExchangeLine(r.heldHeader) << "\n";
    if (r.packetAsked != 0)
        out << "Packet length: asked for " << r.packetAsked << ", acknowledged " << r.packetAcknowledged
            << "\n";
    if (r.writeNumber != 0 && r.written) {
        out << "Test tone to " << r.writeNumber << ": " << r.framesSent << " frames \""
            << PrintableText(r.nameSent) << "\"\n";
        if (r.differences.empty()) out << "  read back:   header, name, loop, pitch and audio as sent\n";
        for (const std::string& d : r.differences)
            out << "  differs:     " << PrintableText(d) << "\n";
        for (const ProbeSendTime& t : r.sendTimes) {
            char line[160];
            if (t.sent)
                std::snprintf(line, sizeof line, "  pause %d ms: sent in %.1f ms (%.0f kB/s)\n", t.pauseMs,
                              t.seconds * 1000, t.bytesPerSecond / 1000);
            else
                std::snprintf(line, sizeof line, "  pause %d ms: not sent: %s\n", t.pauseMs,
                              PrintableText(t.error).c_str());
            out << line;
        }
    }
    if (r.writeNumber != 0 && (r.deleted || !r.leftBehind.empty()))
        out << "  "
            << (r.leftBehind.empty() ? "deleted; number " + std::to_string(r.writeNumber) + " is empty again"
                                     : PrintableText(r.leftBehind))
            << "\n";
    out << "Open questions:\n";
    for (const ProbeQuestion& q : ProbeQuestions(r))
        out << "  " << q.id << ": " << PrintableText(q.answer) << "\n";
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
            {"write", write},
            {"questions", questions}};
}
