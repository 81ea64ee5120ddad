#include <gtest/gtest.h>

#include "midi/SampleParameters.h"
#include "midi/SamplerIdentity.h"
#include "midi/YamahaParameterMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(YamahaNibbles, InternalBytesBecomeTwoNibblesUpperFirst) {
    struct Case {
        int64_t value;
        size_t size;
        Bytes midi;
    };
    const Case cases[] = {
        {60, 1, {0x03, 0x0C}},                    // original key 60 (UC)
        {72, 1, {0x04, 0x08}},                    // key range high 72
        {-1, 1, {0x0F, 0x0F}},                    // key range low -1 ("=Orig")
        {-5, 1, {0x0F, 0x0B}},                    // fine tune -5 (SC)
        {12, 1, {0x00, 0x0C}},                    // coarse tune +12
        {44100, 2, {0x0A, 0x0C, 0x04, 0x04}},     // sampling frequency (US), big-endian inside
        {0x01020304, 4, {0, 1, 0, 2, 0, 3, 0, 4}} // UL
    };
    for (const auto& c : cases) {
        const Bytes internal = yamaha::ValueBytes(c.value, c.size);
        EXPECT_EQ(yamaha::EncodeNibbles(internal), c.midi) << c.value;
        Bytes back;
        ASSERT_TRUE(yamaha::DecodeNibbles(c.midi.data(), c.midi.size(), back));
        EXPECT_EQ(yamaha::ValueFromBytes(back, c.value < 0), c.value);
    }
    Bytes out;
    const uint8_t odd[] = {0x01, 0x02, 0x03};
    const uint8_t high[] = {0x01, 0x10};
    EXPECT_FALSE(yamaha::DecodeNibbles(odd, 3, out));
    EXPECT_FALSE(yamaha::DecodeNibbles(high, 2, out));
}

// The worked example: "PIANO C3" to 48-72, original key 60, fine tune -5 on device number 0.
TEST(YamahaMessages, ObjectSelectEditAndRequestAsTheManualLaysThemOut) {
    std::string name;
    ASSERT_TRUE(yamaha::ObjectName("PIANO C3", ' ', name));
    const Bytes select = {0xF0, 0x43, 0x10, 0x58, 0x00,                // parameter change, object select
                          'P',  'I',  'A',  'N',  'O',  ' ', 'C', '3', // name ...
                          ' ',  ' ',  ' ',  ' ',  ' ',  ' ', ' ', ' ', // ... padded to 16
                          0x10,                                        // type 16: sample
                          0xF7};
    EXPECT_EQ(yamaha::EncodeObjectSelect(0, name, yamaha::kTypeSample), select);

    const SampleParameterLayout& a4000 = *SampleLayout(MidiSamplerModel::A4000);
    auto edit = [](const SampleParameter& p, int v) {
        return yamaha::EncodeObjectEdit(0, p.number, yamaha::ValueBytes(v, p.size));
    };
    EXPECT_EQ(edit(a4000.keyLow, 48), (Bytes{0xF0, 0x43, 0x10, 0x58, 0x01, // object edit
                                             0x02, 0x0B, 0, 0, 0, 0,       // P1-P6: key range low
                                             0x03, 0x00, 0xF7}));          // 48
    EXPECT_EQ(edit(a4000.keyHigh, 72),
              (Bytes{0xF0, 0x43, 0x10, 0x58, 0x01, 0x02, 0x0A, 0, 0, 0, 0, 0x04, 0x08, 0xF7}));
    EXPECT_EQ(edit(a4000.originalKey, 60),
              (Bytes{0xF0, 0x43, 0x10, 0x58, 0x01, 0x02, 0x06, 0, 0, 0, 0, 0x03, 0x0C, 0xF7}));
    EXPECT_EQ(edit(a4000.fineTune, -5),
              (Bytes{0xF0, 0x43, 0x10, 0x58, 0x01, 0x02, 0x08, 0, 0, 0, 0, 0x0F, 0x0B, 0xF7}));
    // Device number 3: the request status 3n, 12 bytes.
    EXPECT_EQ(yamaha::EncodeObjectRequest(3, a4000.keyHigh.number),
              (Bytes{0xF0, 0x43, 0x33, 0x58, 0x01, 0x02, 0x0A, 0, 0, 0, 0, 0xF7}));

    yamaha::ParameterChange change;
    ASSERT_TRUE(yamaha::DecodeParameterChange(select, change));
    EXPECT_EQ(change.kind, yamaha::kObjectSelect);
    EXPECT_EQ(change.name, name);
    EXPECT_EQ(change.type, 16);
    ASSERT_TRUE(yamaha::DecodeParameterChange(edit(a4000.fineTune, -5), change));
    EXPECT_EQ(change.number, a4000.fineTune.number);
    EXPECT_EQ(yamaha::ValueFromBytes(change.value, true), -5);
    yamaha::ParameterRequest request;
    ASSERT_TRUE(
        yamaha::DecodeParameterRequest(yamaha::EncodeObjectRequest(3, a4000.keyHigh.number), request));
    EXPECT_EQ(request.device, 3);
    EXPECT_EQ(request.number, a4000.keyHigh.number);
}

TEST(YamahaMessages, BrokenParameterChangesAreNotTaken) {
    const Bytes cases[] = {
        {0xF0, 0x43, 0x10, 0x58, 0x01, 0x02, 0x0B, 0, 0, 0, 0, 0x03, 0xF7},       // odd nibble count
        {0xF0, 0x43, 0x10, 0x58, 0x01, 0x02, 0x0B, 0, 0, 0, 0, 0x13, 0x00, 0xF7}, // nibble above 0F
        {0xF0, 0x44, 0x10, 0x58, 0x01, 0x02, 0x0B, 0, 0, 0, 0, 0x03, 0x00, 0xF7}, // another maker
        {0xF0, 0x43, 0x10, 0x58, 0x01, 0x02, 0x0B, 0, 0, 0, 0, 0xF7},             // no value
        {0xF0, 0x43, 0x10, 0x58, 0x00, 'A', 0x10, 0xF7},                          // select with a short name
        {0xF0, 0x43, 0x10, 0x58},                                                 // cut off
    };
    for (const auto& m : cases) {
        yamaha::ParameterChange change;
        EXPECT_FALSE(yamaha::DecodeParameterChange(m, change)) << m.size();
    }
    std::string out;
    EXPECT_FALSE(yamaha::ObjectName("back\\slash", ' ', out));
    EXPECT_FALSE(yamaha::ObjectName("seventeen letters", ' ', out));
    EXPECT_FALSE(yamaha::ObjectName("tab\there", ' ', out));
}

TEST(SamplerIdentity, EachModelIsKnownByItsReplyInEitherSplit) {
    const uint8_t revision[4] = {0, 1, 0, 2};
    EXPECT_EQ(EncodeIdentityRequest(0x7F), (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    EXPECT_EQ(EncodeIdentityReply(0, MidiSamplerModel::A4000, false, revision),
              (Bytes{0xF0, 0x7E, 0x00, 0x06, 0x02, // identity reply
                     0x43,                         // Yamaha
                     0x41, 0x00,                   // family 0041, LSB first
                     0x5A, 0x03,                   // 01DA in 7-bit halves
                     0, 1, 0, 2, 0xF7}));
    struct Case {
        MidiSamplerModel model;
        uint8_t low, high; // the family number as sent
    };
    const Case cases[] = {
        {MidiSamplerModel::A3000, 0x16, 0x02},   {MidiSamplerModel::A3000, 0x16, 0x01},
        {MidiSamplerModel::A4000, 0x5A, 0x03},   {MidiSamplerModel::A4000, 0x5A, 0x01},
        {MidiSamplerModel::A5000, 0x5B, 0x03},   {MidiSamplerModel::A5000, 0x5B, 0x01},
        {MidiSamplerModel::Unknown, 0x10, 0x02},
    };
    for (const auto& c : cases) {
        Bytes reply = {0xF0, 0x7E, 0x05, 0x06, 0x02, 0x43, 0x41, 0x00, c.low, c.high, 0, 0, 0, 0, 0xF7};
        IdentityReply decoded;
        ASSERT_TRUE(DecodeIdentityReply(reply, decoded));
        EXPECT_EQ(decoded.model, c.model) << int(c.low) << " " << int(c.high);
        EXPECT_EQ(decoded.channel, 5);
    }
    Bytes roland = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x41, 0x41, 0x00, 0x5A, 0x03, 0, 0, 0, 0, 0xF7};
    IdentityReply decoded;
    ASSERT_TRUE(DecodeIdentityReply(roland, decoded));
    EXPECT_EQ(decoded.model, MidiSamplerModel::Unknown);
    EXPECT_EQ(SampleLayout(MidiSamplerModel::A3000), nullptr); // its table is not documented
}

} // namespace
