#pragma once

#include <cstdint>
#include <string>

// The texts that a batch shows: what happened, never what to do about it (that goes beside the text as
// a SamplerAdvice, which each front end words). The reply codes are formatted with "%x", as the sampler's
// own messages are reported.
namespace TransferTexts {

// A step answered by another reply than it awaits ("Data Packet Error: 0x1010000"); a Message Reject's
// reason follows as ConversationTexts::Reason.
std::string SampleHeaderError(uint32_t code);
std::string BeginTransferError(uint32_t code);
std::string DataPacketError(uint32_t code);
// A header refused while its loop does not fit the sample: that reason first, the sampler's own after it.
std::string LoopRefused(const std::string& name, const std::string& loopProblem,
                        const std::string& samplerText);
std::string PacketLengthTooSmall(uint32_t packetLength);
std::string UnexpectedPacketNumber(uint32_t asked, uint32_t expected);
std::string NoMoreData(uint32_t asked);
// End of Procedure before the last packet: the sampler holds only part of the sample.
std::string EndedEarly(const std::string& name, uint64_t bytesSent, uint64_t bytesTotal);
// The file became shorter while its packets were being read.
std::string FileShrank(const std::string& path, uint64_t bytesRead, uint64_t bytesTotal);
// A batch that stopped early: the samples start..next-1 are in the sampler; the rule for the next Transfer.
std::string ContinueNote(int start, int next);
std::string StartNumberTooHigh(int start);
std::string CannotOpenFile(const std::string& path);
std::string FileChanged(const std::string& path);
std::string NothingToSend();
std::string InvalidEntries();
// An entry whose root key is no MIDI key: byte 32 of the header would carry another key, or junk.
std::string RootKeyOutOfRange(const std::string& name, int key);

} // namespace TransferTexts
