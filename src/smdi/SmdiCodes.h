#pragma once

#include <cstdint>

#include "base/SamplerNameLength.h"

// Reply codes of ReceiveMessage: (message ID x 65536) + sub-ID of the sampler's reply.
inline constexpr uint32_t SMDIM_ERROR = 0x00000000;
inline constexpr uint32_t SMDIM_MASTERIDENTIFY = 0x00010000;
inline constexpr uint32_t SMDIM_SLAVEIDENTIFY = 0x00010001;
inline constexpr uint32_t SMDIM_MESSAGEREJECT = 0x00020000;
inline constexpr uint32_t SMDIM_ACK = 0x01000000;
inline constexpr uint32_t SMDIM_NAK = 0x01010000;
inline constexpr uint32_t SMDIM_WAIT = 0x01020000;
inline constexpr uint32_t SMDIM_SENDNEXTPACKET = 0x01030000;
inline constexpr uint32_t SMDIM_ENDOFPROCEDURE = 0x01040000;
inline constexpr uint32_t SMDIM_ABORTPROCEDURE = 0x01050000;
inline constexpr uint32_t SMDIM_DATAPACKET = 0x01100000;
inline constexpr uint32_t SMDIM_SAMPLEHEADERREQUEST = 0x01200000;
inline constexpr uint32_t SMDIM_SAMPLEHEADER = 0x01210000;
inline constexpr uint32_t SMDIM_BEGINSAMPLETRANSFER = 0x01220000;
inline constexpr uint32_t SMDIM_TRANSFERACKNOWLEDGE = 0x01220001;
inline constexpr uint32_t SMDIM_SAMPLENAME = 0x01230000;
inline constexpr uint32_t SMDIM_DELETESAMPLE = 0x01240000;
inline constexpr uint32_t SMDIM_TRANSMITMIDIMESSAGE = 0x02000000;
// Any reply not listed above, a reply that is not an SMDI message, and a RECEIVE that failed.
inline constexpr uint32_t SMDIM_UNKNOWN = 0x03000000;

// Codes of our own that no sampler can send (message IDs F000h-FFFFh are reserved for makers):
// the sampler kept answering Wait beyond CScsiPort::m_maxWaits, or the user cancelled while it did.
inline constexpr uint32_t SMDI_WAIT_TIMEOUT = 0xFFFF0001;
inline constexpr uint32_t SMDI_CANCELLED = 0xFFFF0002;

// SRB_Status of a sender that refused to build its message (arguments that no sampler could accept,
// e.g. a packet length too short for one data byte); nothing was sent. Not an ASPI value.
inline constexpr uint8_t SS_SMDI_NOT_SENT = 0xE1;

// Size of the message header and the message lengths that fit the 24-bit length fields.
inline constexpr uint32_t kSmdiHeaderLength = 11;
inline constexpr uint32_t kSmdiMaxLength = 0xFFFFFF;
// The shortest packet length with room for the packet header and one data byte (at most length - 2 in all).
inline constexpr uint32_t kSmdiMinPacketLength = 17;

// "SMDIM_ACK" for a listed code, "SMDIM_UNKNOWN" for any other (no newline).
const char* SmdiCodeName(uint32_t code);
// True for the codes of the table above (SMDIM_UNKNOWN and our own codes are not listed).
bool IsListedSmdiCode(uint32_t code);
// A short sentence for people, e.g. "Message Reject" or "the sampler kept answering Wait for a minute".
const char* SmdiCodeDescription(uint32_t code);

// Reads a 24-bit big-endian field at offset of a reply of length bytes; false (value 0) when the field
// lies outside the buffer or beyond the reply's own additional length.
bool SmdiReplyField24(const uint8_t* reply, uint32_t length, uint32_t offset, uint32_t& value);

// The protocol's meaning of a rejection, e.g. "not enough sample memory"; null for codes it does not list.
const char* SmdiRejectReason(uint16_t rejection, uint16_t subCode);
