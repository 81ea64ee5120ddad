#include "transfer/TransferTexts.h"

#include <cstdio>

#include "smdi/SmdiCodes.h"

namespace TransferTexts {
namespace {

// The code is printed in hex without padding: 258 gives "0x102". snprintf cuts a text that would
// pass the buffer instead of writing beyond it.
std::string WithCode(const char* what, uint32_t code) {
    char text[160];
    std::snprintf(text, sizeof text, "%s: 0x%x", what, unsigned(code));
    return text;
}

} // namespace

std::string SampleHeaderError(uint32_t code) {
    return WithCode("Send Sample Header Error", code);
}
std::string BeginTransferError(uint32_t code) {
    return WithCode("Begin Sample Transfer Error", code);
}
std::string DataPacketError(uint32_t code) {
    return WithCode("Data Packet Error", code);
}
std::string LoopRefused(const std::string& name, const std::string& loopProblem,
                        const std::string& samplerText) {
    return "The sampler refused \"" + name + "\": its " + loopProblem + ".\n" + samplerText;
}

// A packet spends 2 bytes of the announced length plus 14 of header before any audio, so a length
// of 16 would leave room for none.
std::string PacketLengthTooSmall(uint32_t packetLength) {
    char text[200];
    std::snprintf(
        text, sizeof text,
        "Begin Sample Transfer Error: the sampler announced a packet length of %u bytes, too short for "
        "one Data Packet",
        unsigned(packetLength));
    return text;
}

// The caller wraps the expected number to 24 bits, so after packet 16777215 the one due is 0.
std::string UnexpectedPacketNumber(uint32_t asked, uint32_t expected) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Data Packet Error: the sampler asked for packet %u where packet %u was due",
                  unsigned(asked), unsigned(expected));
    return text;
}

std::string NoMoreData(uint32_t asked) {
    char text[200];
    std::snprintf(text, sizeof text, "Data Packet Error: the sampler asked for packet %u after the last data",
                  unsigned(asked));
    return text;
}

// Both counts are words times 2 and include padding words, so the total can be larger than the
// audio in the file.
std::string EndedEarly(const std::string& name, uint64_t bytesSent, uint64_t bytesTotal) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "Data Packet Error: the sampler ended the transfer of \"%s\" after %llu of %llu bytes, so "
                  "it holds only part of the sample.\nThe sample stays in the list",
                  name.c_str(), static_cast<unsigned long long>(bytesSent),
                  static_cast<unsigned long long>(bytesTotal));
    return text;
}

// bytesRead is where the failed packet starts: bytes of that packet that could still be read are
// not counted.
std::string FileShrank(const std::string& path, uint64_t bytesRead, uint64_t bytesTotal) {
    return "The file " + path + " became shorter while it was being sent (" + std::to_string(bytesRead) +
           " of " + std::to_string(bytesTotal) +
           " bytes of audio could be read).\nThe sample stays in the list";
}

// next is the first number not yet used, so the samples that arrived are start to next - 1.
std::string ContinueNote(int start, int next) {
    // Nothing arrived: there is nothing "sent so far", only a number that may hold a broken sample.
    if (next <= start)
        return "No sample arrived; the next Transfer starts at " + std::to_string(start) + " (number " +
               std::to_string(start) + " may hold part of a sample).";
    // With start 5, next 8 gives "numbers 5 to 7" and next 6 gives "number 5"; next 5 has already
    // returned above.
    std::string sent = next - 1 > start
                           ? "numbers " + std::to_string(start) + " to " + std::to_string(next - 1)
                           : "number " + std::to_string(start);
    return "The sampler holds the samples sent so far as " + sent + ". Transfer continues at number " +
           std::to_string(next) +
           " while the samples left keep their order and come before any file added (erasing some of them "
           "is fine); sorting them or adding files before them starts again at number 1.";
}

// 16777215 is 0xFFFFFF, the largest value that fits in 24 bits.
std::string StartNumberTooHigh(int start) {
    return "Sample numbers go up to 16777215; a batch starting at " + std::to_string(start) +
           " would pass it, so nothing was sent.";
}

std::string CannotOpenFile(const std::string& path) {
    return "Cannot open the file " + path + "\nIt was moved or deleted after it was added.";
}

std::string FileChanged(const std::string& path) {
    return "The file " + path + " has changed since it was added to the list.";
}

std::string NothingToSend() {
    return "The list holds no sample to transfer.";
}

std::string InvalidEntries() {
    return "The list holds invalid samples (16 bits, mono or stereo, 2000 to 48001 Hz are needed).";
}

std::string RootKeyOutOfRange(const std::string& name, int key) {
    return "The sample \"" + name + "\" has the root key " + std::to_string(key) +
           ", which is no key from 0 to 127, so nothing was sent.";
}

} // namespace TransferTexts
