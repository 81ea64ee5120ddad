#pragma once

#include <string>

struct SampleEntry;

// The sampler's format rules that a readable WAV file breaks (format tag, bits, channels, rate), read
// from its fmt chunk, with what to do: "24 bits (16 needed), 6 channels (1 or 2 needed)". A file that
// cannot be read says so.
std::string FormatRulesProblem(const std::string& path);

// Why an entry cannot go to the sampler, as the intake decides it: the conversion's own reason when the
// file needed converting and could not be sent (`whyNotConverted`); the format rules, without the advice
// to turn conversion on, and the converter's words when it could not read the file (`unreadable`); the
// format rules when no conversion was tried. One reason, the one that holds.
std::string InvalidReasonAtIntake(const std::string& path, const std::string& whyNotConverted,
                                  bool unreadable);

// The entry's reason: what the intake found, or "" for a valid entry.
std::string EntryInvalidReason(const SampleEntry& entry);
