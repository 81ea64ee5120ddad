#include "probe/ProbeMidi.h"

#include <chrono>

#include "midi/SamplerIdentity.h"
#include "midilink/MidiIdentify.h"
#include "midilink/MidiParameterRead.h"
#include "midilink/SmdiMidiConnection.h"
#include "probe/ProbeExchanges.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string IdentityText(const IdentityReply& r) {
    const uint8_t family[2] = {uint8_t(r.family & 0x7F), uint8_t(r.family >> 7)};
    return "channel " + ProbeHex(&r.channel, 1) + ", manufacturer " + ProbeHex(&r.manufacturer, 1) +
           ", family " + ProbeHex(family, 2) + ", member " + ProbeHex(r.member, 2) + ", revision " +
           ProbeHex(r.revision, 4) + " (" + MidiModelName(r.model) + ")";
}

} // namespace

void ProbeTransmitMidi(CSamplerConversation& conversation, ProbeReport& report) {
    CSmdiMidiConnection connection(conversation);
    std::string error;
    report.transmitTried = true;
    switch (connection.Try(EncodeIdentityRequest(0x7F), error)) {
    case CSmdiMidiConnection::Probe::Accepted:
        report.transmitAccepted = true;
        report.transmitAnswer = "yes: an identity request in a Transmit MIDI Message was taken";
        break;
    case CSmdiMidiConnection::Probe::NotSupported:
        report.transmitAnswer = "no: Message Reject 0002/0000 (not supported)";
        break;
    case CSmdiMidiConnection::Probe::Failed:
        report.transmitAnswer = "not known: " + error;
        break;
    }
}

void ProbeOverMidi(CMidiLink& link, const std::string& port, ProbeReport& report) {
    report.midiPort = port;
    const auto start = std::chrono::steady_clock::now();
    const MidiIdentifyResult identity = IdentifyOverMidi(link);
    report.midiIdentityMilliseconds = Since(start);
    report.midiIdentified = identity.Identified();
    report.midiIdentity = identity.answered ? IdentityText(identity.reply) : identity.message;
    if (!report.midiIdentified) return;
    // The name of the selected sample: P1-P6 as the sampler's own tables number it.
    std::string error;
    const auto read = std::chrono::steady_clock::now();
    const std::vector<uint8_t> reply = ReadObjectParameter(link, {0, 2, 0, 0, 0, 0}, 1000, error);
    report.midiParameterMilliseconds = Since(read);
    report.midiParameter = !error.empty()  ? "not asked: " + error
                           : reply.empty() ? ""
                                           : ProbeHex(reply.data(), reply.size());
}
