#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "midi/SampleParameters.h"
#include "midi/YamahaParameterMessages.h"
#include "midilink/SampleRangeEdit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A sampler played by the test: every request is answered by `answer` (an empty answer: silence).
class ScriptedSampler : public IMidiConnection {
  public:
    std::function<Bytes(const yamaha::ParameterRequest&)> answer;
    std::vector<Bytes> written;

    bool Write(const uint8_t* data, size_t size, std::string&) override {
        written.emplace_back(data, data + size);
        yamaha::ParameterRequest request;
        if (yamaha::DecodeParameterRequest(written.back(), request)) {
            const Bytes reply = answer(request);
            m_pending.insert(m_pending.end(), reply.begin(), reply.end());
        }
        return true;
    }
    int Read(uint8_t* buffer, size_t max, int, std::string&) override {
        const size_t n = std::min(max, m_pending.size());
        std::memcpy(buffer, m_pending.data(), n);
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(n));
        return int(n);
    }
    bool AnswersAtOnce() const override { return true; }

  private:
    Bytes m_pending;
};

Bytes NameAnswer(const std::string& name) {
    std::string padded;
    yamaha::ObjectName(name, ' ', padded);
    return yamaha::EncodeObjectEdit(0, {0, 2, 0, 0, 0, 0}, Bytes(padded.begin(), padded.end()));
}

TEST(RangeReadBack, TheAnswersAfterTheWritesDecideTheOutcome) {
    const SampleParameterLayout& l = *SampleLayout(MidiSamplerModel::A5000);
    struct Case {
        const char* what;
        // The value the sampler gives for each parameter (key low, high, root, fine), -1000: silence.
        int values[4];
        RangeOutcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {"every value as written", {48, 72, 60, -5}, RangeOutcome::ReadBack, ""},
        {"no answer for the fine tune", {48, 72, 60, -1000}, RangeOutcome::NoAnswer, "did not answer"},
        {"another low end held", {40, 72, 60, -5}, RangeOutcome::Refused, "key range low 40 (asked 48)"},
        {"another root, one silent",
         {48, 72, 61, -1000},
         RangeOutcome::Refused,
         "original key 61 (asked 60)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSampler sampler;
        sampler.answer = [&](const yamaha::ParameterRequest& r) -> Bytes {
            if (r.number == yamaha::ParameterNumber{0, 2, 0, 0, 0, 0}) return NameAnswer("Pad");
            const SampleParameter* params[4] = {&l.keyLow, &l.keyHigh, &l.originalKey, &l.fineTune};
            for (int i = 0; i < 4; ++i)
                if (r.number == params[i]->number && c.values[i] != -1000)
                    return yamaha::EncodeObjectEdit(0, r.number, yamaha::ValueBytes(c.values[i], 1));
            return {};
        };
        CMidiLink link(sampler, 0);
        RangeWanted w;
        w.name = "Pad";
        w.number = 3;
        w.low = 48;
        w.high = 72;
        w.root = 60;
        w.fine = -5;
        CancelToken cancel;
        const auto result = SetSampleRanges(link, MidiSamplerModel::A5000, {w}, cancel, 0);
        ASSERT_EQ(result.samples.size(), 1u);
        EXPECT_EQ(result.samples[0].outcome, c.outcome);
        EXPECT_NE(result.samples[0].reason.find(c.reason), std::string::npos) << result.samples[0].reason;
        // Whatever came back, the writes went out once each, after the select.
        int edits = 0;
        for (const auto& m : sampler.written) {
            yamaha::ParameterChange change;
            edits += yamaha::DecodeParameterChange(m, change) && change.kind == yamaha::kObjectEdit ? 1 : 0;
        }
        EXPECT_GE(edits, 4);
        EXPECT_LE(edits, 5); // high to 127 first when the present range is not known
    }
}

} // namespace
