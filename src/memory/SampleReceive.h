#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory/SamplerMemoryResult.h"
#include "smdi/SmdiReplies.h"

class CancelToken;
class CSamplerConversation;
class CSamplerSearch;
class CScsiPort;

struct ReceiveOptions {
    std::string folder;        // where the WAV files go (must exist)
    bool overwrite = false;    // replace a file of the same name
    uint32_t packetLength = 0; // the largest data packet to ask for; 0: kReceivePacketLength
};

struct ReceivedSample {
    SmdiSampleHeader header; // as written (a loop that does not fit is clamped)
    std::string path;        // the WAV file written
};

struct ReceiveResult {
    SamplerResult result;
    std::vector<ReceivedSample> received;
    // One sentence for each number that was not received while the others went on (an empty number, a
    // format Kestrova does not receive, a file that exists, a folder at the file's name).
    std::vector<std::string> skipped;
    std::vector<MemorySkip> skippedNumbers; // the same, for code
    // What was received but not as the sampler described it (a loop that does not fit the sample).
    std::vector<std::string> notes;
};

// Receives each number into "NNN name.wav" in the folder: Sample Header Request, Begin Sample Transfer,
// then Send Next Packet k answered by Data Packet k until all the header's words have arrived. 16-bit
// PCM with the sample's rate and channels and a smpl chunk (root key, fine tune, and for loop control 0
// the forward loop). A failed or cancelled sample leaves no file; a failure of the sampler or the bus
// ends the whole call. Progress: item n of m, packets of the current sample, bytes over all samples
// (the total grows as each header arrives), rate and time left.
ReceiveResult ReceiveSamples(CScsiPort& port, CSamplerSearch& search, const std::vector<uint32_t>& numbers,
                             const ReceiveOptions& options, const MemoryProgress& progress,
                             const CancelToken& cancel);
// The same within a conversation already open (for example after the list of what to receive, so
// that no other program comes between them).
ReceiveResult ReceiveSamples(CSamplerConversation& exchange, const std::vector<uint32_t>& numbers,
                             const ReceiveOptions& options, const MemoryProgress& progress);
