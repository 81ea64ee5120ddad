#include "midilink/MidiIdentify.h"

#include <cstdio>

MidiIdentifyResult IdentifyOverMidi(CMidiLink& link, int timeoutMs) {
    MidiIdentifyResult result;
    std::string error;
    if (!link.Send(EncodeIdentityRequest(link.Device()), error)) {
        result.message = error;
        return result;
    }
    std::vector<uint8_t> reply;
    const auto got = link.Wait(
        [&](const std::vector<uint8_t>& m) {
            IdentityReply r;
            return DecodeIdentityReply(m, r) && (r.channel == link.Device() || r.channel == 0x7F);
        },
        timeoutMs, reply, error);
    if (got == CMidiLink::Await::PortFailed) {
        result.message = error;
        return result;
    }
    if (got != CMidiLink::Await::Got) {
        result.message = "no identity reply from device number " + std::to_string(link.Device()) +
                         " (check both MIDI cables, the sampler's MIDI device number, and that it is on)";
        return result;
    }
    result.answered = true;
    DecodeIdentityReply(reply, result.reply);
    result.model = result.reply.model;
    char text[160];
    if (result.Identified())
        std::snprintf(text, sizeof text, "Yamaha %s (family number %02X %02X, revision %02X %02X %02X %02X)",
                      MidiModelName(result.model), result.reply.member[0], result.reply.member[1],
                      result.reply.revision[0], result.reply.revision[1], result.reply.revision[2],
                      result.reply.revision[3]);
    else
        std::snprintf(
            text, sizeof text,
            "a device that is no A3000, A4000 or A5000 answered (maker %02X, family %04X, number %02X "
            "%02X)",
            result.reply.manufacturer, result.reply.family, result.reply.member[0], result.reply.member[1]);
    result.message = text;
    return result;
}
