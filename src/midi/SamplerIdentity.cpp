#include "midi/SamplerIdentity.h"

namespace {

constexpr uint16_t kYamahaFamily = 0x0041;
constexpr uint8_t kYamaha = 0x43;

} // namespace

const char* MidiModelName(MidiSamplerModel model) {
    switch (model) {
    case MidiSamplerModel::A3000:
        return "A3000";
    case MidiSamplerModel::A4000:
        return "A4000";
    case MidiSamplerModel::A5000:
        return "A5000";
    case MidiSamplerModel::Unknown:
        break;
    }
    return "unknown";
}

uint16_t MidiFamilyNumber(MidiSamplerModel model) {
    switch (model) {
    case MidiSamplerModel::A3000:
        return 0x0116;
    case MidiSamplerModel::A4000:
        return 0x01DA;
    case MidiSamplerModel::A5000:
        return 0x01DB;
    case MidiSamplerModel::Unknown:
        break;
    }
    return 0;
}

std::vector<uint8_t> EncodeIdentityRequest(uint8_t channel) {
    return {0xF0, 0x7E, uint8_t(channel & 0x7F), 0x06, 0x01, 0xF7};
}

std::vector<uint8_t> EncodeIdentityReply(uint8_t channel, MidiSamplerModel model, bool eightBitSplit,
                                         const uint8_t revision[4]) {
    const uint16_t number = MidiFamilyNumber(model);
    const uint8_t low = uint8_t(number & 0x7F);
    const uint8_t high = eightBitSplit ? uint8_t((number >> 8) & 0x7F) : uint8_t((number >> 7) & 0x7F);
    return {0xF0,
            0x7E,
            uint8_t(channel & 0x7F),
            0x06,
            0x02,
            kYamaha,
            uint8_t(kYamahaFamily & 0x7F),
            uint8_t(kYamahaFamily >> 7),
            low,
            high,
            uint8_t(revision[0] & 0x7F),
            uint8_t(revision[1] & 0x7F),
            uint8_t(revision[2] & 0x7F),
            uint8_t(revision[3] & 0x7F),
            0xF7};
}

bool IsIdentityRequest(const std::vector<uint8_t>& m, uint8_t& channel) {
    if (m.size() != 6 || m[0] != 0xF0 || m[1] != 0x7E || m[3] != 0x06 || m[4] != 0x01 || m[5] != 0xF7 ||
        (m[2] & 0x80))
        return false;
    channel = m[2];
    return true;
}

bool DecodeIdentityReply(const std::vector<uint8_t>& m, IdentityReply& out) {
    out = IdentityReply{};
    if (m.size() != 15 || m[0] != 0xF0 || m[1] != 0x7E || m[3] != 0x06 || m[4] != 0x02 || m[14] != 0xF7)
        return false;
    for (size_t i = 1; i < 14; ++i)
        if (m[i] & 0x80) return false;
    out.channel = m[2];
    out.manufacturer = m[5];
    out.family = uint16_t(m[6] | (m[7] << 7));
    out.member[0] = m[8];
    out.member[1] = m[9];
    for (int i = 0; i < 4; ++i)
        out.revision[i] = m[10 + i];
    if (out.manufacturer != kYamaha || out.family != kYamahaFamily) return true;
    const uint16_t sevenBit = uint16_t(m[8] | (m[9] << 7));
    const uint16_t eightBit = uint16_t(m[8] | (m[9] << 8));
    for (MidiSamplerModel model :
         {MidiSamplerModel::A3000, MidiSamplerModel::A4000, MidiSamplerModel::A5000}) {
        const uint16_t number = MidiFamilyNumber(model);
        if (sevenBit == number || eightBit == (number & 0xFF7F)) out.model = model;
    }
    return true;
}
