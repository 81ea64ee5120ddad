#pragma once

#include <cstdint>
#include <string>

// The fields of a Sample Header as a sampler sends it (the reply to Sample Header Request).
struct SmdiSampleHeader {
    uint32_t number = 0;
    uint8_t bits = 0;
    uint8_t channels = 0;
    uint32_t periodNs = 0;
    uint32_t length = 0; // words per channel
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint8_t loopControl = 0;
    uint8_t rootKey = 0;   // byte 32, as Kestrova sends it
    int16_t fineCents = 0; // bytes 34-35
    std::string name;      // control characters replaced by '?'

    // Hz from the period, rounded; 0 for a period of 0.
    uint32_t Rate() const;
};

// Each reader takes the buffer that CScsiPort::ReceiveMessage filled (capacity bytes, zeros after the
// reply) and trusts nothing in it: a field outside the reply's additional length, or a reply longer than
// the buffer could hold, is an error with a sentence. Nothing is read outside the buffer.
bool ParseSampleHeaderReply(const uint8_t* reply, uint32_t capacity, SmdiSampleHeader& header,
                            std::string& error);
// A Data Packet: its number and where its data lies in the buffer (at least one byte).
bool ParseDataPacketReply(const uint8_t* reply, uint32_t capacity, uint32_t& packet, uint32_t& dataOffset,
                          uint32_t& dataBytes, std::string& error);
// A Message Reject's code and sub-code; false (both 0) when the reply carries none.
bool ParseRejectReply(const uint8_t* reply, uint32_t capacity, uint16_t& code, uint16_t& subCode);

// The one wording of a rejection: "sample number out of range (0020/0000)", "unknown rejection
// (1234/5678)" for a code the protocol does not list.
std::string RejectionText(uint16_t code, uint16_t subCode);
