#pragma once

#include <cstdint>
#include <string>

#include "base/OperationProgress.h"

// The texts that a batch shows: what happened, never what to do about it (that goes beside the text as
// a BatchAdvice, which each front end words). The reply codes are formatted with "%x", as the sampler's
// own messages are reported.
namespace TransferTexts {

std::string CommunicationError(uint32_t code); // Master Identify not answered by Slave Identify
std::string BulkProtect();                     // Sample Header answered by Message Reject
// BulkProtect, with the sampler's own reason when its rejection code names another cause than
// "not appropriate now" (memory, format or a busy sampler are rejected with the same message).
std::string BulkProtect(uint16_t rejection, uint16_t subCode);
std::string SampleHeaderError(uint32_t code);
// A header refused while its loop does not fit the sample: that reason first, the sampler's own after it.
std::string LoopRefused(const std::string& name, const std::string& loopProblem,
                        const std::string& samplerText);
std::string BeginTransferError(uint32_t code);
std::string DataPacketError(uint32_t code);
// Message Reject at those steps, with the sampler's reason in words.
std::string BeginTransferError(uint32_t code, uint16_t rejection, uint16_t subCode);
std::string DataPacketError(uint32_t code, uint16_t rejection, uint16_t subCode);
std::string PacketLengthTooSmall(uint32_t packetLength);
std::string UnexpectedPacketNumber(uint32_t asked, uint32_t expected);
std::string NoMoreData(uint32_t asked);
// The sampler kept answering Wait until the port gave up; what = the step that waited.
std::string WaitGaveUp(const char* what);
// A SCSI command failed (device gone, time-out, check condition); detail = the port's sentence.
std::string ScsiError(const char* what, const std::string& detail);
// End of Procedure before the last packet: the sampler holds only part of the sample.
std::string EndedEarly(const std::string& name, uint64_t bytesSent, uint64_t bytesTotal);
// The file became shorter while its packets were being read.
std::string FileShrank(const std::string& path, uint64_t bytesRead, uint64_t bytesTotal);
// A batch that stopped early: the samples start..next-1 are in the sampler; the rule for the next Transfer.
std::string ContinueNote(int start, int next);
std::string StartNumberTooHigh(int start);
std::string CannotOpenFile(const std::string& path);
std::string FileChanged(const std::string& path);
std::string NoSamplerIdentified();
// Another program holds the sampler's lock; detail = the driver's sentence.
std::string SamplerInUse(const std::string& detail);
std::string NothingToSend();
std::string InvalidEntries();
// An entry whose root key is no MIDI key: byte 32 of the header would carry another key, or junk.
std::string RootKeyOutOfRange(const std::string& name, int key);
// "812 KB/s" and "0:14 left" of a running batch; empty until there is a measurement.
std::string RateText(const OperationProgress& progress);
std::string TimeLeftText(const OperationProgress& progress);
std::string PacketLabel(int32_t packet, int32_t count);
std::string TotalLabel(int32_t done, int32_t total);

} // namespace TransferTexts
