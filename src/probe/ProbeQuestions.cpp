#include "probe/ProbeQuestions.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Number(double value, const char* format) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string DeviceType(const ProbeReport& r) {
    if (r.inquiry36.empty()) return kProbeNotMeasured;
    char type[8];
    std::snprintf(type, sizeof type, "%02Xh", unsigned(r.deviceType));
    return r.deviceType == 3 ? std::string("yes, ") + type + " (processor)" : std::string("no: ") + type;
}

std::string Identity(const ProbeReport& r) {
    if (r.inquiry36.empty()) return kProbeNotMeasured;
    return "\"" + r.vendor + "\" \"" + r.product + "\" \"" + r.revision + "\"";
}

std::string PacketLength(const ProbeReport& r) {
    if (r.packetAcknowledged == 0) return kProbeNotMeasured;
    return "asked for " + std::to_string(r.packetAsked) + " bytes, acknowledged " +
           std::to_string(r.packetAcknowledged);
}

std::string PauseZero(const ProbeReport& r) {
    for (const ProbeSendTime& t : r.sendTimes)
        if (t.pauseMs == 0)
            return t.sent ? "yes: sent in " + Number(t.seconds * 1000, "%.1f") + " ms (" +
                                Number(t.bytesPerSecond / 1000, "%.0f") + " kB/s)"
                          : "no: " + t.error;
    return kProbeNotMeasured;
}

std::string Wait(const ProbeReport& r) {
    const ProbeExchange* all[] = {&r.identify, &r.emptyHeader, &r.heldHeader, &r.beginTransfer,
                                  &r.headerBack};
    uint32_t waits = 0;
    double longest = 0;
    bool any = false;
    for (const ProbeExchange* e : all) {
        if (!e->done) continue;
        any = true;
        waits = std::max(waits, e->waits);
        if (e->waits > 0) longest = std::max(longest, e->milliseconds);
    }
    if (!any) return kProbeNotMeasured;
    if (waits == 0) return "no Wait was answered to any request of the probe";
    return "up to " + std::to_string(waits) + " Wait answers before one reply, the longest " +
           Number(longest, "%.0f") + " ms";
}

std::string Difference(const ProbeReport& r, const std::string& field, const std::string& same) {
    if (!r.headerBack.done) return kProbeNotMeasured;
    for (const std::string& d : r.differences)
        if (d.rfind(field + ":", 0) == 0) return d.substr(field.size() + 2);
    return same;
}

std::string Numbers(const ProbeReport& r) {
    if (!r.listed) return kProbeNotMeasured;
    return std::to_string(std::max<uint32_t>(r.firstNumber, 1)) + " to " + std::to_string(r.lastNumber) +
           (r.firstNumber == 0 ? " (and 0)" : "") + ", " + std::to_string(r.held.size()) + " held";
}

} // namespace

std::vector<ProbeQuestion> ProbeQuestions(const ProbeReport& r) {
    const std::string nm = kProbeNotMeasured;
    const std::string name = Difference(r, "name", "the name sent (\"" + r.nameSent + "\")");
    return {
        {"smdi.device-type", "Does INQUIRY give peripheral device type 03h?", DeviceType(r)},
        {"smdi.inquiry", "What do vendor, product and revision say?", Identity(r)},
        {"smdi.numbers", "Which sample numbers does the sampler answer?", Numbers(r)},
        {"smdi.packet-length", "What data packet length does the sampler acknowledge?", PacketLength(r)},
        {"smdi.pause-0", "Does the sampler keep up at a pause of 0 ms between packets?", PauseZero(r)},
        {"smdi.wait", "How long does a Wait last?", Wait(r)},
        {"smdi.loop-end", "Is a loop's end its last frame (read back as sent)?",
         Difference(r, "loop end", "yes: read back as sent")},
        {"smdi.length", "Is the length sent (with the four zero frames appended) the length kept?",
         Difference(r, "length", "yes: read back as sent")},
        {"smdi.name", "What name does a sample received over SMDI get?", name},
        {"smdi.audio", "Does the audio come back bit for bit?",
         !r.headerBack.done ? nm
         : r.audioBitExact  ? "yes"
                            : Difference(r, "audio", "no")},
        {"smdi.transmit-midi", "Does the sampler take SMDI's Transmit MIDI Message?",
         r.transmitTried ? r.transmitAnswer : nm},
        {"midi.unused-parameters", "Does an object edit or request take 00 in unused P3-P6?", nm},
        {"midi.object-select-names",
         "How are names shorter than 16 characters padded for object select, is the match case-sensitive, "
         "and "
         "what happens with two samples of the same name?",
         nm},
        {"midi.name-after-transfer", "What name does a sample get after an SMDI transfer, and after SDS?",
         name},
        {"midi.parameter-reply", "What does the sampler answer to an object parameter request?",
         !r.midiIdentified ? nm
         : r.midiParameter.empty()
             ? "no answer within 1 s"
             : r.midiParameter + " in " + Number(r.midiParameterMilliseconds, "%.0f") + " ms"},
        {"midi.key-range-limits", "What do key range high 128 and low -1 do, and is low > high refused?", nm},
        {"midi.wave-length-p3", "Is P3 of wave length and loop length fixed at 0?", nm},
        {"midi.fine-tune-unit", "What is the unit of fine tune, and what do loop modes 0-5 mean?", nm},
        {"midi.identity-reply", "What bytes does the identity reply carry, and does it answer on 7F?",
         r.midiPort.empty() ? nm : r.midiIdentity},
        {"midi.sds", "Which bit depths, stereo handling, numbers, timeouts and pacing does SDS take?", nm},
        {"midi.bulk-protect", "Does bulk protect block parameter changes, and every SDS message?", nm},
        {"midi.a3000", "A3000: dump request status, SDS on 7F, object edit numbers?", nm},
        {"midi.bank-override", "Does a sample bank override hide a key range written to the sample?", nm},
        {"midi.during-smdi", "Are MIDI messages taken while an SMDI transfer runs?", nm},
        {"midi.edit-pacing",
         "Does the sampler show anything after an object edit, and how fast may edits follow?", nm},
    };
}
