#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/CancelToken.h"
#include "midilink/CMidiLink.h"

// Panel numbers 1 to 16384 are SDS's sample numbers 0 to 16383.
inline constexpr int kSdsHighestNumber = 16384;

// One mono 16-bit sample as the Sample Dump Standard carries it.
struct SdsSample {
    uint16_t number = 0; // the sample number on the line, 0-16383
    uint32_t rate = 44100;
    std::vector<int16_t> words;
    bool looped = false; // the sustain loop
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // its last word
};

enum class SdsOutcome { Completed, Cancelled, Failed };

struct SdsResult {
    SdsOutcome outcome = SdsOutcome::Failed;
    std::string message;    // what happened, one sentence
    bool handshake = false; // the sampler answered (closed loop)
    uint32_t packets = 0;
    uint32_t resent = 0; // packets sent again after a NAK
};

struct SdsTiming {
    int headerWaitMs = 2000; // for the first handshake; none means open loop
    int packetWaitMs = 1000; // for each packet's ACK in closed loop
    int openLoopPauseMs = 20;
    int waitHoldMs = 30000; // the longest a Wait holds us
};

// Words done so far of the whole.
using SdsProgress = std::function<void(uint64_t done, uint64_t total)>;

// Dump header, packets with the handshake the sampler gives (or the pauses of open loop), Cancel on the
// token (an SDS Cancel goes out).
SdsResult SendSds(CMidiLink& link, const SdsSample& sample, const CancelToken& cancel,
                  const SdsProgress& progress, const SdsTiming& timing = {});
// The user's Cancel of a dump either way: an SDS Cancel for packet `at` goes out; result says so.
SdsResult CancelSds(CMidiLink& link, uint8_t at, SdsResult result);
// Dump request, then the dump with ACK and NAK; out holds the sample when Completed.
SdsResult ReceiveSds(CMidiLink& link, uint16_t number, SdsSample& out, const CancelToken& cancel,
                     const SdsProgress& progress, const SdsTiming& timing = {});
