#include "midilink/MidiParameterRead.h"

std::vector<uint8_t> ReadObjectParameter(CMidiLink& link, const yamaha::ParameterNumber& number,
                                         int timeoutMs, std::string& error) {
    std::vector<uint8_t> reply;
    if (!link.Send(yamaha::EncodeObjectRequest(link.Device(), number), error)) return reply;
    link.Wait(
        [&](const std::vector<uint8_t>& m) {
            yamaha::ParameterChange c;
            return yamaha::DecodeParameterChange(m, c) && c.kind == yamaha::kObjectEdit && c.number == number;
        },
        timeoutMs, reply, error);
    return reply;
}
