// The probe on emulated samplers: what it reports, that a sampler answering otherwise shows in the
// report, and that it leaves the sampler's memory as it found it, also when cancelled or refused.
#include "MemoryFixture.h"
#include "probe/ProbeQuestions.h"
#include "probe/SamplerProbe.h"
#include "smdi/SmdiCodes.h"

namespace {

class SamplerProbeTest : public MemoryFixture {
  protected:
    // A sampler holding two samples (numbers 1 and 2).
    void Start(const std::string& description) {
        MakeBus(description);
        AddMono(2);
        SendAll();
        before = Sampler().StoredSamples();
    }
    ProbeReport Probe(uint32_t write, const ProbeProgress& progress = {}) {
        ProbeOptions options;
        options.writeNumber = write;
        return RunSamplerProbe(*ports, *search, options, out.Path(), progress, cancel);
    }
    std::string Answer(const ProbeReport& report, const std::string& id) {
        for (const ProbeQuestion& q : ProbeQuestions(report))
            if (q.id == id) return q.answer;
        ADD_FAILURE() << "no question " << id;
        return {};
    }
    void ExpectMemoryAsBefore() {
        const auto after = Sampler().StoredSamples();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].number, before[i].number);
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].words, before[i].words);
        }
    }
    std::vector<EmulatedSample> before;
};

TEST_F(SamplerProbeTest, EachModelGivesAFullReportAndKeepsItsMemory) {
    for (const char* model : {"A3000", "A4000", "A5000"}) {
        for (uint32_t write : {0u, 7u}) {
            SCOPED_TRACE(std::string(model) + (write ? " --write 7" : " read-only"));
            Start(model);
            const ProbeReport r = Probe(write);
            ASSERT_EQ(r.end, ProbeEnd::Completed) << r.message;
            EXPECT_EQ(r.deviceType, 3);
            EXPECT_EQ(r.product, std::string("Sampler ") + model);
            EXPECT_EQ(r.inquiry36.size(), 36u * 3 - 1);
            EXPECT_EQ(r.identify.code, SMDIM_SLAVEIDENTIFY);
            EXPECT_EQ(r.held, (std::vector<uint32_t>{1, 2}));
            EXPECT_EQ(r.firstNumber, 1u);
            EXPECT_EQ(r.lastNumber, 128u);
            EXPECT_EQ(r.emptyNumber, 3u);
            EXPECT_EQ(r.emptyHeader.code, SMDIM_MESSAGEREJECT);
            EXPECT_EQ(r.heldHeader.code, SMDIM_SAMPLEHEADER);
            EXPECT_EQ(r.packetAcknowledged, std::string(model) == "A3000" ? 2048u : 4096u);
            EXPECT_EQ(Answer(r, "smdi.device-type"), "yes, 03h (processor)");
            EXPECT_EQ(Answer(r, "smdi.transmit-midi"), "no: Message Reject 0002/0000 (not supported)");
            if (write == 0) {
                EXPECT_EQ(Answer(r, "smdi.loop-end"), kProbeNotMeasured);
                EXPECT_TRUE(r.sendTimes.empty());
            } else {
                EXPECT_TRUE(r.written);
                EXPECT_TRUE(r.differences.empty()) << r.differences.front();
                EXPECT_TRUE(r.audioBitExact);
                ASSERT_EQ(r.sendTimes.size(), 3u);
                for (const ProbeSendTime& t : r.sendTimes)
                    EXPECT_TRUE(t.sent) << t.pauseMs << ": " << t.error;
                EXPECT_TRUE(r.deleted && r.goneChecked);
                EXPECT_EQ(r.leftBehind, "");
                EXPECT_EQ(Answer(r, "smdi.loop-end"), "yes: read back as sent");
                EXPECT_EQ(Answer(r, "smdi.name"), "the name sent (\"Kestrova probe\")");
                EXPECT_NE(Answer(r, "smdi.pause-0").rfind("yes: sent in ", 0), std::string::npos);
            }
            EXPECT_EQ(Answer(r, "midi.identity-reply"), kProbeNotMeasured);
            ExpectMemoryAsBefore();
        }
    }
}

// A sampler that answers otherwise than the documents say shows it in the report's answers.
TEST_F(SamplerProbeTest, ASamplerThatAnswersOtherwiseShowsInTheReport) {
    struct Case {
        const char* fault;
        const char* question;
        const char* answer;
    } cases[] = {
        {"+loopend=after", "smdi.loop-end", "sent 5999, read back 5998"},
        {"+names=numbered", "smdi.name", "sent \"Kestrova probe\", read back \"SMDI 00007\""},
        {"+packetlen=512", "smdi.packet-length", "asked for 65536 bytes, acknowledged 512"},
        {"+wait=3@headerrequest", "smdi.wait", "up to 3 Wait answers before one reply"},
        {"+quirk-lose4", "smdi.length", "sent 6619, read back 6615"},
        {"+smdimidi", "smdi.transmit-midi", "yes: an identity request in a Transmit MIDI Message was taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Start(std::string("A4000") + c.fault);
        const ProbeReport r = Probe(7);
        ASSERT_EQ(r.end, ProbeEnd::Completed) << r.message;
        EXPECT_NE(Answer(r, c.question).find(c.answer), std::string::npos) << Answer(r, c.question);
        EXPECT_TRUE(r.goneChecked);
        ExpectMemoryAsBefore();
    }
}

TEST_F(SamplerProbeTest, WritesOnlyToAnEmptyNumberOfTheSampler) {
    struct Case {
        uint32_t number;
        const char* says;
    } cases[] = {
        {2, "Sample number 2 holds \"s2\""},
        {129, "outside the numbers the sampler holds (1 to 128)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Start("A3000");
        const size_t messages = Sampler().MessagesReceived().size();
        const ProbeReport r = Probe(c.number);
        EXPECT_EQ(r.end, ProbeEnd::Refused);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
        EXPECT_FALSE(r.written);
        // Nothing after the read-only part: no Sample Header went out.
        const auto sent = Sampler().MessagesReceived();
        for (size_t i = messages; i < sent.size(); ++i)
            EXPECT_NE(sent[i], SMDIM_SAMPLEHEADER);
        ExpectMemoryAsBefore();
    }
    // A device the search did not identify is not asked anything.
    Start("A3000");
    search->ForgetIdentification();
    const size_t messages = Sampler().MessagesReceived().size();
    const ProbeReport r = Probe(7);
    EXPECT_EQ(r.end, ProbeEnd::Refused);
    EXPECT_EQ(Sampler().MessagesReceived().size(), messages);
}

// A sampler that holds nothing grants its packet length to the test sample's transfer.
TEST_F(SamplerProbeTest, AnEmptySamplerGivesItsPacketLengthWithTheTestTone) {
    MakeBus("A4000");
    const ProbeReport r = Probe(5);
    ASSERT_EQ(r.end, ProbeEnd::Completed) << r.message;
    EXPECT_EQ(r.heldNumber, 0u);
    EXPECT_EQ(r.packetAcknowledged, 4096u);
    EXPECT_EQ(Answer(r, "smdi.packet-length"), "asked for 65536 bytes, acknowledged 4096");
    EXPECT_TRUE(r.goneChecked);
    EXPECT_TRUE(Sampler().StoredSamples().empty());
}

// Cancel at each step of the write: the test tone is deleted again and the memory is as it was.
TEST_F(SamplerProbeTest, ACancelledProbeLeavesNoTestSampleBehind) {
    for (const char* at : {"Sending the test tone to sample 7", "Reading the test tone back",
                           "Sending the test tone at a pause of 1 ms"}) {
        SCOPED_TRACE(at);
        Start("A5000");
        cancel.Reset();
        const ProbeReport r = Probe(7, [&](const std::string& step) {
            if (step == at) cancel.Cancel();
        });
        EXPECT_EQ(r.end, ProbeEnd::Cancelled) << r.message;
        EXPECT_EQ(r.leftBehind, "");
        ExpectMemoryAsBefore();
    }
}

} // namespace
