#include "MemoryFixture.h"
#include "samples/CSampleList.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryList.h"

namespace {

using kestrova::test::Sine;

class SampleReceiveTest : public MemoryFixture {
  protected:
    ReceiveResult Receive(const std::vector<uint32_t>& numbers, bool overwrite = false,
                          const MemoryProgress& progress = {}) {
        ReceiveOptions options;
        options.folder = out.Path();
        options.overwrite = overwrite;
        return ReceiveSamples(Port(), *search, numbers, options, progress, cancel);
    }
    // A stereo sample looped over its whole length (nothing appended) and a mono one without loop.
    void SendTwo() {
        WavFile stereo;
        stereo.channels = 2;
        stereo.rate = 32000;
        stereo.words = Sine(440, 32000, 2500, 2);
        stereo.smpl = true;
        stereo.unityNote = 62;
        stereo.pitchFraction = uint32_t(((uint64_t(25) << 32) + 99) / 100); // 25 cents
        stereo.loopType = 0;
        stereo.loopStart = 0;
        stereo.loopEnd = 2500;
        AddWav("loop.wav", stereo);
        WavFile mono;
        mono.words = Sine(220, 44100, 3000);
        AddWav("plain.wav", mono);
        SendAll();
    }
};

// The sampler that loses the last four frames keeps exactly the audio of an unlooped file (Kestrova
// appends four zero frames for it), so both received files carry the sent audio byte for byte, and
// Kestrova's reader gives them the cells the sent files had.
TEST_F(SampleReceiveTest, ReceivedFilesCarryTheSentAudioAndReadBackAsTheSameCells) {
    MakeBus("A3000+quirk-lose4");
    SendTwo();
    std::vector<SampleEntry> sent;
    for (const std::string name : {"loop.wav", "plain.wav"}) {
        SampleEntry e;
        e.m_strPath = dir.File(name);
        ASSERT_EQ(CSampleList::ReadWaveInfo(e), 1);
        sent.push_back(e);
    }

    std::vector<OperationProgress> steps;
    ReceiveResult r = Receive({1, 2}, false, [&](const OperationProgress& p) { steps.push_back(p); });
    ASSERT_TRUE(r.result.Completed()) << r.result.message;
    ASSERT_EQ(r.received.size(), 2u);
    EXPECT_EQ(FilesIn(out.Path()), (std::vector<std::string>{"001 loop.wav", "002 plain.wav"}));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(DataChunk(Bytes(r.received[i].path)), DataChunk(Bytes(sent[i].m_strPath))) << i;
        SampleEntry back;
        back.m_strPath = r.received[i].path;
        ASSERT_EQ(CSampleList::ReadWaveInfo(back), 1);
        std::vector<std::string> a = CSampleList::CellTexts(sent[i]), b = CSampleList::CellTexts(back);
        // Number, name and path differ by nature; root key to high key must not.
        for (size_t c = 2; c + 1 < a.size(); ++c)
            EXPECT_EQ(a[c], b[c]) << "file " << i << " cell " << c;
    }
    // Progress names the sample, counts its packets (5000 and 6000 bytes in packets of 2048) and the bytes.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().item, 2);
    EXPECT_EQ(steps.back().itemCount, 2);
    EXPECT_EQ(steps.back().packetCount, 3);
    EXPECT_EQ(steps.back().packet, 3);
    EXPECT_EQ(steps.back().bytesDone, 10000u + 6000u);
}

// Each fault at each step of the receive: a message that says what happened, no file (nor a temporary
// one), and, unless the sampler vanished, a list that still shows the sample afterwards.
TEST_F(SampleReceiveTest, EveryFaultEndsWithAMessageAndNoFile) {
    struct Row {
        const char* faults;
        const char* says;
    };
    const Row rows[] = {
        {"+reject@headerrequest", "rejected the Sample Header Request"},
        {"+short@headerrequest", "cannot be read"},
        {"+nak@headerrequest", "unexpectedly"},
        {"+reject@begin", "rejected the Begin Sample Transfer"},
        {"+unknown@begin", "unexpectedly: 0x3000000"},
        {"+reject@next=1", "rejected the Send Next Packet 1"},
        {"+nak@next=2", "unexpectedly"},
        {"+wrongpacket@next=1", "sent Data Packet 2 where packet 1 was asked for"},
        {"+short@next=1", "ended the data of sample 2 after 3072 of 6008 bytes"},
        {"+checkcondition@next=2", "SCSI Error"},
        {"+timeout@next=1", "SCSI Error"},
        {"+vanish@begin", "SCSI Error"},
        {"+wait=40@next=1", "kept answering Wait"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.faults);
        MakeBus("A3000");
        WavFile mono;
        mono.words = Sine(220, 44100, 3000);
        AddWav("a.wav", mono);
        AddWav("b.wav", mono);
        SendAll();
        SetFaults(row.faults);
        // Sample 1 arrives before the fault is reached at sample 2 only where the fault is in its packets.
        const bool packetFault = std::string(row.faults).find("next") != std::string::npos;
        ReceiveResult r = Receive({packetFault ? 2u : 1u});
        EXPECT_EQ(r.result.outcome, MemoryOutcome::Failed);
        EXPECT_NE(r.result.message.find(row.says), std::string::npos) << r.result.message;
        EXPECT_TRUE(r.received.empty());
        EXPECT_TRUE(FilesIn(out.Path()).empty());
        if (std::string(row.faults).find("vanish") != std::string::npos) {
            EXPECT_FALSE(search->IsSamplerIdentified(Port()));
            continue;
        }
        SetFaults("");
        if (!search->IsSamplerIdentified(Port())) {
            ASSERT_GT(search->OnSearch(false).model, 0);
        }
        MemoryListResult l = ListSamplerMemory(Port(), *search, {}, cancel);
        ASSERT_TRUE(l.result.Completed()) << l.result.message;
        EXPECT_EQ(l.samples.size(), 2u);
    }
}

TEST_F(SampleReceiveTest, CancelDuringThePacketsLeavesNoFileAndTheSamplerReady) {
    MakeBus("A3000");
    SendTwo();
    ReceiveResult r = Receive({1, 2}, false, [&](const OperationProgress& p) {
        if (p.item == 2 && p.packet == 1) cancel.Cancel();
    });
    EXPECT_EQ(r.result.outcome, MemoryOutcome::Cancelled);
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(FilesIn(out.Path()), (std::vector<std::string>{"001 loop.wav"}));
    cancel.Reset();
    MemoryListResult l = ListSamplerMemory(Port(), *search, {}, cancel);
    ASSERT_TRUE(l.result.Completed()) << l.result.message;
    EXPECT_EQ(l.samples.size(), 2u);
}

TEST_F(SampleReceiveTest, ExistingFilesStayUnlessReplacingIsAllowed) {
    MakeBus("A3000");
    SendTwo();
    kestrova::test::WriteFile(out.File("001 loop.wav"), {'m', 'i', 'n', 'e'});
    ReceiveResult r = Receive({1, 2});
    EXPECT_EQ(r.result.outcome, MemoryOutcome::Failed);
    EXPECT_NE(r.result.message.find("exists already"), std::string::npos) << r.result.message;
    EXPECT_EQ(Bytes(out.File("001 loop.wav")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    ASSERT_EQ(r.received.size(), 1u); // the other one still came
    r = Receive({1}, true);
    ASSERT_TRUE(r.result.Completed()) << r.result.message;
    EXPECT_GT(Bytes(out.File("001 loop.wav")).size(), 10000u);
}

// What the sampler holds but Kestrova does not receive, and names that are no file names.
TEST_F(SampleReceiveTest, OddSamplesAreSkippedAndNamesMadeSafe) {
    MakeBus("A3000");
    EmulatedSample eight;
    eight.number = 1;
    eight.bits = 8;
    eight.channels = 1;
    eight.period = 22675;
    eight.length = 10;
    eight.words.assign(10, 0);
    eight.name = "eight";
    EmulatedSample odd = eight;
    odd.number = 3;
    odd.bits = 16;
    odd.name = "../a/b\\c:?\x01.";
    odd.words = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10};
    Sampler().SetStoredSamples({eight, odd});
    ReceiveResult r = Receive({1, 2, 3});
    EXPECT_EQ(r.result.outcome, MemoryOutcome::Failed);
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_NE(r.skipped[0].find("8 bits per word"), std::string::npos) << r.skipped[0];
    EXPECT_NE(r.skipped[1].find("Number 2 holds no sample"), std::string::npos) << r.skipped[1];
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(r.received[0].header.name, "../a/b\\c:??.");
    EXPECT_EQ(FilesIn(out.Path()), (std::vector<std::string>{"003 .._a_b_c___.wav"}));
}

} // namespace
