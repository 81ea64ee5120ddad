#pragma once

#include <cstdint>
#include <string>

class CScsiPort;

// The SMDI operations on the port's current address, each one SCSI SEND (6) or RECEIVE (6) through
// ExecuteRequest. The senders return the request's SRB_Status. Outside tests they are called only by the
// conversation with the identified sampler, or as the send of one of its exchanges
// (CSamplerConversation::Exchange), which holds the safety gate.
uint8_t SendMasterIdentify(CScsiPort& port);
// Ends the procedure the sampler is in (a half-sent sample is dropped); answered by ACK.
uint8_t SendAbortProcedure(CScsiPort& port);
uint8_t SendSampleHeader(CScsiPort& port, uint32_t number, uint8_t bits, uint8_t channels, uint32_t periodNs,
                         uint32_t length, uint32_t loopStart, uint32_t loopEnd, uint8_t loopControl,
                         uint16_t pitch, uint32_t fraction, uint8_t nameLength, const char* name);
uint8_t SendBeginSampleTransfer(CScsiPort& port, uint32_t number, uint32_t packetLength);
// sampleBytes: the audio as in the file, little-endian 16-bit words, (wordCount - padWords) of them.
uint8_t SendDataPacket(CScsiPort& port, uint32_t packetNumber, uint32_t packetLength, uint32_t& wordIndex,
                       uint8_t padWords, const uint8_t* sampleBytes, uint32_t wordCount, bool& highByteFlag);
// One reply into reply (length bytes), through the port's Wait hooks; its code (smdi/SmdiCodes.h).
uint32_t ReceiveMessage(CScsiPort& port, uint8_t* reply, uint32_t length);
// The messages of the sampler's memory: asking for a sample's header, asking for the next packet while
// receiving, deleting and renaming (at most kSamplerNameLength characters of name are sent).
uint8_t SendSampleHeaderRequest(CScsiPort& port, uint32_t number);
uint8_t SendNextPacketRequest(CScsiPort& port, uint32_t packetNumber);
uint8_t SendDeleteSample(CScsiPort& port, uint32_t number);
uint8_t SendSampleName(CScsiPort& port, uint32_t number, const std::string& name);
// Transmit MIDI Message: one complete MIDI message (count bytes) for the sampler's MIDI side.
uint8_t SendMidiMessage(CScsiPort& port, const uint8_t* bytes, uint32_t count);
