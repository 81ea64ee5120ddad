// The rejection code and sub-code of a Message Reject, read as hostile input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "smdi/SmdiCodes.h"
#include "smdi/SmdiReplies.h"

namespace {

// Builds Message Reject replies whose stated length and real body are chosen separately, so that
// the two can disagree. The parser tests feed these in and expect either both codes or a refusal
// with both set to zero. The remaining tests check the wording of a code pair, and that the two
// functions giving it agree on the listed pairs.
std::vector<uint8_t> Reject(uint32_t additional, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> reply = {'S',
                                  'M',
                                  'D',
                                  'I',
                                  0x00,
                                  0x02,
                                  0x00,
                                  0x00,
                                  uint8_t(additional >> 16),
                                  uint8_t(additional >> 8),
                                  uint8_t(additional)};
    for (uint8_t byte : body)
        reply.push_back(byte);
    return reply;
}

TEST(SmdiRejectTest, CodesOnlyWhenTheReplyCarriesThem) {
    struct Case {
        const char* label;
        std::vector<uint8_t> reply;
        bool found;
        uint16_t rejection, subCode;
    };
    // The codes need 4 body bytes, both stated and present; extra bytes after them are allowed. In
    // the last row the codes did arrive, but the length claims 8 bytes where only 4 exist, and
    // that alone refuses the reply.
    const Case cases[] = {
        {"memory", Reject(4, {0x00, 0x20, 0x00, 0x04}), true, 0x0020, 0x0004},
        {"longer body", Reject(6, {0x00, 0x22, 0x00, 0x02, 0xAA, 0xBB}), true, 0x0022, 0x0002},
        {"no body", Reject(0, {}), false, 0, 0},
        {"additional length too short", Reject(2, {0x00, 0x20, 0x00, 0x04}), false, 0, 0},
        {"buffer ends early", Reject(4, {0x00, 0x20}), false, 0, 0},
        {"claims more than came in", Reject(8, {0x00, 0x20, 0x00, 0x04}), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting from 0xFFFF shows that a refusal writes zeros; starting from zero would hide
        // outputs left untouched.
        uint16_t rejection = 0xFFFF, subCode = 0xFFFF;
        EXPECT_EQ(ParseRejectReply(c.reply.data(), uint32_t(c.reply.size()), rejection, subCode), c.found);
        EXPECT_EQ(rejection, c.rejection);
        EXPECT_EQ(subCode, c.subCode);
    }
}

TEST(SmdiRejectTest, ReasonsOfTheProtocolAndNoneForOthers) {
    EXPECT_STREQ(SmdiRejectReason(0x0011, 0x0000), "packet number mismatch");
    EXPECT_STREQ(SmdiRejectReason(0x0022, 0x0002), "data packet length not supported");
    EXPECT_STREQ(SmdiRejectReason(0x0002, 0x0002), "message not appropriate now");
    // 0x0020 is listed with sub-codes 0 and 2 but not 1, so a known code alone earns no text.
    // Callers must be ready for null.
    EXPECT_EQ(SmdiRejectReason(0x0020, 0x0001), nullptr);
    EXPECT_EQ(SmdiRejectReason(0xFFFF, 0xFFFF), nullptr);
}

// Every reader words a rejection through RejectionText: the protocol's reason and the codes.
TEST(SmdiRejectTest, EveryReaderWordsARejectionAlike) {
    const uint16_t listed[][2] = {{0x0002, 0x0000}, {0x0002, 0x0002}, {0x0005, 0x0000}, {0x0011, 0x0000},
                                  {0x0020, 0x0000}, {0x0020, 0x0002}, {0x0020, 0x0004}, {0x0020, 0x0005},
                                  {0x0020, 0x0006}, {0x0020, 0x0007}, {0x0022, 0x0001}, {0x0022, 0x0002}};
    for (const auto& codes : listed) {
        SCOPED_TRACE(std::to_string(codes[0]) + "/" + std::to_string(codes[1]));
        const char* reason = SmdiRejectReason(codes[0], codes[1]);
        ASSERT_NE(reason, nullptr);
        char tail[16];
        std::snprintf(tail, sizeof tail, " (%04x/%04x)", unsigned(codes[0]), unsigned(codes[1]));
        EXPECT_EQ(RejectionText(codes[0], codes[1]), reason + std::string(tail));
    }
    EXPECT_STREQ(SmdiRejectReason(0x0022, 0x0001),
                 "Begin Sample Transfer names another sample than the header just sent");
}

} // namespace
