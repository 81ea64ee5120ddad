#pragma once

#include <cstdint>
#include <string>

// What happened in the conversation with the sampler, in words; never what to do about it (that is the
// result's advice, which each front end words). Reply codes are written with "%x".
namespace ConversationTexts {

std::string NoSamplerIdentified();
// Another program holds the sampler's lock; detail = the driver's sentence.
std::string SamplerInUse(const std::string& detail);
// Master Identify not answered by Slave Identify.
std::string CommunicationError(uint32_t code);
// A SCSI command failed (device gone, time-out, check condition); detail = the port's sentence.
std::string ScsiError(const std::string& what, const std::string& detail);
// The sampler kept answering Wait until the port gave up; what = the step that waited.
std::string WaitGaveUp(const std::string& what);
// " It is not known whether the sampler deleted sample 3."
std::string MayHaveDone(const std::string& done);
// Cancelled during the Wait of a request that changes the sampler, and its answer did not come.
std::string NotKnown(const std::string& what, const std::string& done);
// "The sampler refused the Delete Sample for number 3: not enough sample memory (0020/0004)."
std::string Refused(const std::string& what, uint16_t rejection, uint16_t subCode);
std::string UnexpectedReply(const std::string& what, uint32_t code);
// "\nThe sampler's reason: not enough sample memory (0020/0004)"
std::string Reason(uint16_t rejection, uint16_t subCode);

} // namespace ConversationTexts
