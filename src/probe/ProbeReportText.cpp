#include "probe/ProbeReportText.h"

#include <cstdio>
#include <sstream>

#include "probe/ProbeQuestions.h"
#include "smdi/SmdiCodes.h"

namespace {

// Names and messages come from the sampler and from files: no control character reaches the report.
std::string Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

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

} // namespace

std::string ProbeReportText(const ProbeReport& r, const std::string& program) {
    std::ostringstream out;
    out << "Kestrova probe report (" << program << ")\n";
    out << "Device:        " << int(r.host) << ":" << int(r.channel) << ":" << int(r.target) << ":"
        << int(r.lun) << " " << Printable(r.node) << "\n";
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
    if (r.transmitTried) out << "Transmit MIDI Message: " << Printable(r.transmitAnswer) << "\n";
    if (!r.midiPort.empty()) {
        out << "MIDI port " << Printable(r.midiPort) << ": identity " << Printable(r.midiIdentity) << "\n";
        if (r.midiIdentified)
            out << "  parameter read: "
                << (r.midiParameter.empty() ? "no answer within 1 s" : r.midiParameter) << "\n";
    }
    if (r.writeNumber != 0 && r.written) {
        out << "Test tone to " << r.writeNumber << ": " << r.framesSent << " frames \""
            << Printable(r.nameSent) << "\"\n";
        if (r.differences.empty()) out << "  read back:   header, name, loop, pitch and audio as sent\n";
        for (const std::string& d : r.differences)
            out << "  differs:     " << Printable(d) << "\n";
        for (const ProbeSendTime& t : r.sendTimes) {
            char line[160];
            if (t.sent)
                std::snprintf(line, sizeof line, "  pause %d ms: sent in %.1f ms (%.0f kB/s)\n", t.pauseMs,
                              t.seconds * 1000, t.bytesPerSecond / 1000);
            else
                std::snprintf(line, sizeof line, "  pause %d ms: not sent: %s\n", t.pauseMs,
                              Printable(t.error).c_str());
            out << line;
        }
    }
    if (r.writeNumber != 0 && (r.deleted || !r.leftBehind.empty()))
        out << "  "
            << (r.leftBehind.empty() ? "deleted; number " + std::to_string(r.writeNumber) + " is empty again"
                                     : Printable(r.leftBehind))
            << "\n";
    out << "Open questions:\n";
    for (const ProbeQuestion& q : ProbeQuestions(r))
        out << "  " << q.id << ": " << Printable(q.answer) << "\n";
    return out.str();
}
