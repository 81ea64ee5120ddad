#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Universal identity request and reply (F0 7E cc 06 01 / 06 02), and which A-series model a reply
// names.
enum class MidiSamplerModel : uint8_t { Unknown, A3000, A4000, A5000 };

const char* MidiModelName(MidiSamplerModel model);

struct IdentityReply {
    uint8_t channel = 0;
    uint8_t manufacturer = 0;
    uint16_t family = 0;      // family code, 7-bit bytes LSB first
    uint8_t member[2] = {};   // family number as sent
    uint8_t revision[4] = {}; // device specific
    MidiSamplerModel model = MidiSamplerModel::Unknown;
};

std::vector<uint8_t> EncodeIdentityRequest(uint8_t channel);
// The reply a sampler of this model sends; eightBitSplit sends the family number as the low byte
// (7 bits kept) and the high byte instead of two 7-bit halves.
std::vector<uint8_t> EncodeIdentityReply(uint8_t channel, MidiSamplerModel model, bool eightBitSplit,
                                         const uint8_t revision[4]);
// false when the SysEx is no identity reply. A reply from Yamaha of family 0041 names a model when its
// family number reads as 0116, 01DA or 01DB split into 7-bit halves, or into bytes with bit 7 dropped.
bool DecodeIdentityReply(const std::vector<uint8_t>& sysex, IdentityReply& out);
bool IsIdentityRequest(const std::vector<uint8_t>& sysex, uint8_t& channel);

// The model number each model's identity reply gives as family number.
uint16_t MidiFamilyNumber(MidiSamplerModel model);
