#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "probe/ProbeReport.h"

class CSamplerConversation;
class CScsiPort;

// The bytes in hex, two digits each, separated by blanks.
std::string ProbeHex(const uint8_t* bytes, size_t count);

// One exchange through the conversation, timed, its Wait answers counted and its reply kept in hex.
// reply (capacity bytes) holds the answer afterwards; false when the exchange itself failed.
bool ProbeTimedExchange(CSamplerConversation& exchange, const char* what,
                        const std::function<uint8_t()>& send, uint8_t* reply, uint32_t capacity,
                        ProbeExchange& out);

// INQUIRY of the current device with the given allocation length; the bytes in hex, or "" when it failed.
std::string ProbeInquiry(CScsiPort& port, uint8_t allocation, uint8_t* bytes);

// Right after the Sample Header of `number`: a Begin Sample Transfer asking for `asked` bytes a packet,
// and the length the sampler acknowledges; Abort Procedure ends it. Sending a sample to the host changes
// nothing on the sampler.
void ProbePacketLength(CSamplerConversation& exchange, uint32_t number, uint32_t asked, ProbeReport& report);
