#include "smdi/SmdiReplies.h"

#include <cmath>
#include <cstdio>

#include "base/ByteOrder.h"
#include "smdi/SmdiCodes.h"

namespace {

// The body length the reply claims, when the whole reply fits the buffer it was received into.
bool BodyLength(const uint8_t* reply, uint32_t capacity, uint32_t& body, std::string& error) {
    body = 0;
    if (reply == nullptr || capacity < kSmdiHeaderLength) {
        error = "the reply is shorter than an SMDI header";
        return false;
    }
    body = GetBe24(reply + 8);
    // The check above keeps this subtraction from wrapping below zero.
    if (body > capacity - kSmdiHeaderLength) {
        error = "the reply claims " + std::to_string(body) + " bytes after its header, more than the " +
                std::to_string(capacity - kSmdiHeaderLength) + " that were asked for";
        return false;
    }
    return true;
}

} // namespace

uint32_t SmdiSampleHeader::Rate() const {
    if (periodNs == 0) return 0;
    // Senders truncate 1e9 / rate to whole nanoseconds, so several rates give this period. The one the
    // sample was made with is a rate the sampler takes (20832 ns: 48001 to 48003 Hz, of which only 48001),
    // then the roundest of them (22675 ns: 44099 to 44101 Hz, of which 44100), then the nearest.
    constexpr uint64_t kLowestTaken = 2000, kHighestTaken = 48001;
    const uint64_t low = 1000000000ull / (uint64_t(periodNs) + 1) + 1, high = 1000000000ull / periodNs;
    uint64_t best = (1000000000ull + periodNs / 2) / periodNs;
    int bestZeros = -1;
    bool bestTaken = false;
    const double exact = 1e9 / periodNs;
    for (uint64_t rate = low; rate <= high && high - low < 1000; ++rate) {
        int zeros = 0;
        for (uint64_t r = rate; r % 10 == 0 && r != 0; r /= 10)
            ++zeros;
        const bool taken = rate >= kLowestTaken && rate <= kHighestTaken;
        const bool nearer = std::abs(double(rate) - exact) < std::abs(double(best) - exact);
        if ((taken && !bestTaken) ||
            (taken == bestTaken && (zeros > bestZeros || (zeros == bestZeros && nearer)))) {
            best = rate;
            bestZeros = zeros;
            bestTaken = taken;
        }
    }
    return uint32_t(best);
}

bool ParseSampleHeaderReply(const uint8_t* reply, uint32_t capacity, SmdiSampleHeader& header,
                            std::string& error) {
    header = SmdiSampleHeader{};
    uint32_t body = 0;
    if (!BodyLength(reply, capacity, body, error)) return false;
    // Number to name length: 26 bytes; the name follows (a zero after it may or may not come).
    if (body < 26) {
        error = "the Sample Header carries " + std::to_string(body) + " bytes, fewer than its 26 fixed ones";
        return false;
    }
    const uint8_t* b = reply + kSmdiHeaderLength;
    const uint32_t n = b[25];
    // body is at least 26 here, so the difference cannot wrap; a name length of 0 passes and gives
    // an empty name.
    if (n > body - 26) {
        error = "the Sample Header names a name of " + std::to_string(n) + " characters but carries " +
                std::to_string(body - 26);
        return false;
    }
    header.number = GetBe24(b);
    header.bits = b[3];
    header.channels = b[4];
    header.periodNs = GetBe24(b + 5);
    header.length = GetBe32(b + 8);
    header.loopStart = GetBe32(b + 12);
    header.loopEnd = GetBe32(b + 16);
    header.loopControl = b[20];
    header.rootKey = b[21];
    // Going through 16 bits keeps the sign: FFF6h becomes -10.
    header.fineCents = int16_t(uint16_t(GetBe16(b + 23)));
    header.name.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = b[26 + i];
        // Bytes from 80h up pass unchanged, so the name need not be valid UTF-8.
        header.name += (c < 0x20 || c == 0x7F) ? '?' : char(c);
    }
    return true;
}

bool ParseDataPacketReply(const uint8_t* reply, uint32_t capacity, uint32_t& packet, uint32_t& dataOffset,
                          uint32_t& dataBytes, std::string& error) {
    packet = dataOffset = dataBytes = 0;
    uint32_t body = 0;
    if (!BodyLength(reply, capacity, body, error)) return false;
    // Three bytes of packet number and at least one of data; a body of exactly 3 is refused.
    if (body < 4) {
        error = "the Data Packet carries no data";
        return false;
    }
    packet = GetBe24(reply + kSmdiHeaderLength);
    // Counted from the start of the reply, not of the body, so the caller can add it to the buffer
    // pointer.
    dataOffset = kSmdiHeaderLength + 3;
    dataBytes = body - 3;
    return true;
}

bool ParseRejectReply(const uint8_t* reply, uint32_t capacity, uint16_t& code, uint16_t& subCode) {
    code = subCode = 0;
    uint32_t body = 0;
    std::string ignored;
    // The length error's text is dropped: a reject too short for both codes is still a reject,
    // only without a reason.
    if (!BodyLength(reply, capacity, body, ignored) || body < 4) return false;
    code = uint16_t(GetBe16(reply + kSmdiHeaderLength));
    subCode = uint16_t(GetBe16(reply + kSmdiHeaderLength + 2));
    return true;
}

std::string RejectionText(uint16_t code, uint16_t subCode) {
    const char* reason = SmdiRejectReason(code, subCode);
    char text[200];
    std::snprintf(text, sizeof text, "%s (%04x/%04x)", reason != nullptr ? reason : "unknown rejection",
                  unsigned(code), unsigned(subCode));
    return text;
}
