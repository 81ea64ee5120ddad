#include "MemoryFixture.h"
#include "StoredSample.h"
#include "conversation/CSamplerConversation.h"
#include "memory/CReceivedWaveFile.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryList.h"
#include "samples/CSampleList.h"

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
    // Stored as the sampler holds it: number, name, frames (mono, 44.1 kHz, not looped).
    static EmulatedSample Stored(uint32_t number, const std::string& name, uint32_t frames) {
        return kestrova::test::StoredMonoSample(number, name, frames, 0, 3);
    }
    // The number of loops in a WAV file's smpl chunk (-1 without one).
    static int SmplLoops(const std::vector<uint8_t>& wav) {
        for (size_t pos = 12; pos + 8 <= wav.size();) {
            const uint32_t size =
                wav[pos + 4] | (wav[pos + 5] << 8) | (wav[pos + 6] << 16) | (uint32_t(wav[pos + 7]) << 24);
            if (std::string(wav.begin() + long(pos), wav.begin() + long(pos) + 4) == "smpl")
                return int(wav[pos + 8 + 28]);
            pos += 8 + size + (size & 1);
        }
        return -1;
    }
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
        EXPECT_EQ(r.result.outcome, SamplerOutcome::Failed);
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
    EXPECT_EQ(r.result.outcome, SamplerOutcome::Cancelled);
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
    EXPECT_EQ(r.result.outcome, SamplerOutcome::Failed);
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
    EXPECT_EQ(r.result.outcome, SamplerOutcome::Failed);
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_NE(r.skipped[0].find("8 bits per word"), std::string::npos) << r.skipped[0];
    EXPECT_NE(r.skipped[1].find("Number 2 holds no sample"), std::string::npos) << r.skipped[1];
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(r.received[0].header.name, "../a/b\\c:??.");
    EXPECT_EQ(FilesIn(out.Path()), (std::vector<std::string>{"003 .._a_b_c___.wav"}));
}

// Code decides on codes: a folder whose path holds the words of other messages does not turn a write
// error into skips, and a refused read carries no advice about writes.
TEST_F(SampleReceiveTest, ResultsAreCodesNotWords) {
    MakeBus("A3000");
    SendTwo();
    const std::string folder = out.File("exists already too long");
    std::filesystem::create_directory(folder);
    // Something of another program's stands at every temporary name: the folder cannot be written to.
    for (unsigned slot = 1; slot <= kReceivedTempSlots; ++slot)
        std::filesystem::create_directory(folder + "/" + ReceivedTempName("001 loop.wav", slot));
    ReceiveOptions options;
    options.folder = folder;
    ReceiveResult r = ReceiveSamples(Port(), *search, {1, 2}, options, {}, cancel);
    EXPECT_EQ(r.result.outcome, SamplerOutcome::Failed);
    EXPECT_EQ(r.result.error, SamplerError::FileWrite) << r.result.message;
    EXPECT_EQ(r.result.advice, SamplerAdvice::ChooseFolder);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_TRUE(r.received.empty());

    SetFaults("+reject@next=1");
    r = Receive({1});
    EXPECT_EQ(r.result.error, SamplerError::Rejected);
    EXPECT_EQ(r.result.advice, SamplerAdvice::TryAgain);
    EXPECT_EQ(r.result.message.find("Bulk protect"), std::string::npos) << r.result.message;
    EXPECT_EQ(r.result.message.find("Preferences"), std::string::npos) << r.result.message;
}

// Names as long as the sampler sends them: the file system's limit is kept, with the number and a
// readable start; the temporary name is never the longer one.
TEST_F(SampleReceiveTest, LongNamesAreReceivedUnderNamesTheFileSystemTakes) {
    MakeBus("A3000");
    const std::string long240(240, 'a'), long255 = std::string(200, 'b') + std::string(55, 'c');
    Sampler().SetStoredSamples({Stored(1, long240, 100), Stored(2, long255, 100)});
    ReceiveResult r = Receive({1, 2});
    ASSERT_TRUE(r.result.Completed()) << r.result.message;
    ASSERT_EQ(r.received.size(), 2u);
    const auto names = FilesIn(out.Path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "001 " + long240 + ".wav");
    EXPECT_EQ(names[1].size(), kReceivedNameMax);
    EXPECT_EQ(names[1].rfind("002 " + std::string(200, 'b'), 0), 0u) << names[1];
    EXPECT_EQ(r.received[1].header.name, long255); // the sample's own name is not cut

    // Cut inside a two-byte character: the whole character goes.
    std::string accents;
    for (int i = 0; i < 130; ++i)
        accents += "\xc3\xa9";
    const std::string cut = ReceivedFileName(7, accents);
    EXPECT_LE(cut.size(), kReceivedNameMax);
    const std::string kept = cut.substr(4, cut.size() - 8);
    EXPECT_EQ(kept.size() % 2, 0u) << cut;
    EXPECT_EQ(kept, accents.substr(0, kept.size()));
    for (const std::string& name : {names[0], names[1], cut, std::string("001.wav")})
        EXPECT_LE(ReceivedTempName(name, kReceivedTempSlots).size(), name.size()) << name;
}

// What a killed receive left for the names it writes goes at the next one; others' files stay.
TEST_F(SampleReceiveTest, StaleTemporaryFilesOfTheTargetNamesAreRemoved) {
    MakeBus("A3000");
    SendTwo();
    const std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 1, 2};
    kestrova::test::WriteFile(out.File(ReceivedTempName("001 loop.wav")), riff);
    kestrova::test::WriteFile(out.File(".001 loop.wav.part-0badf00d"), riff);
    kestrova::test::WriteFile(out.File(".002 plain.wav.part-1234abcd"), {});
    kestrova::test::WriteFile(out.File(".001 loop.wav.part-notmine1"), riff);
    kestrova::test::WriteFile(out.File(".002 plain.wav.part-0000beef"), {'m', 'i', 'n', 'e'});
    ReceiveResult r = Receive({1, 2});
    ASSERT_TRUE(r.result.Completed()) << r.result.message;
    EXPECT_EQ(FilesIn(out.Path()),
              (std::vector<std::string>{".001 loop.wav.part-notmine1", ".002 plain.wav.part-0000beef",
                                        "001 loop.wav", "002 plain.wav"}));
}

// A loop the sample cannot hold is said, and the file holds none rather than an impossible one.
TEST_F(SampleReceiveTest, AnImpossibleLoopIsSaidAndNotWritten) {
    MakeBus("A3000");
    EmulatedSample s = Stored(1, "Pad", 5000);
    s.loopControl = 0;
    s.loopStart = 4000;
    s.loopEnd = 100;
    EmulatedSample fine = Stored(2, "Loop", 5000);
    fine.loopControl = 0;
    fine.loopStart = 10;
    fine.loopEnd = 4000;
    Sampler().SetStoredSamples({s, fine});
    ReceiveResult r = Receive({1, 2});
    ASSERT_TRUE(r.result.Completed()) << r.result.message;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("loop 4000 to 100 does not fit"), std::string::npos) << r.notes[0];
    EXPECT_EQ(SmplLoops(Bytes(out.File("001 Pad.wav"))), 0);
    EXPECT_EQ(SmplLoops(Bytes(out.File("002 Loop.wav"))), 1);
}

// Something that is not a file at a sample's name is skipped with a message, with or without
// replacing, and the other samples still come.
TEST_F(SampleReceiveTest, AFolderAtASamplesNameIsSkippedInBothModes) {
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "replacing" : "keeping");
        MakeBus("A3000");
        SendTwo();
        kestrova::test::TempDir folder;
        std::filesystem::create_directory(folder.File("001 loop.wav"));
        ReceiveOptions options;
        options.folder = folder.Path();
        options.overwrite = overwrite;
        ReceiveResult r = ReceiveSamples(Port(), *search, {1, 2}, options, {}, cancel);
        EXPECT_EQ(r.result.error, SamplerError::Partial) << r.result.message;
        ASSERT_EQ(r.skipped.size(), 1u);
        EXPECT_NE(r.skipped[0].find("is a folder"), std::string::npos) << r.skipped[0];
        ASSERT_EQ(r.received.size(), 1u);
        EXPECT_TRUE(std::filesystem::is_directory(folder.File("001 loop.wav")));
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("002 plain.wav")));
    }
}

// A sample that holds no audio, and one Kestrova does not receive: the procedure the header began is
// ended with Abort Procedure, and the next sample comes as usual.
TEST_F(SampleReceiveTest, ASkippedHeaderEndsItsProcedure) {
    MakeBus("A3000");
    EmulatedSample eight = Stored(2, "eight", 10);
    eight.bits = 8;
    Sampler().SetStoredSamples({Stored(1, "empty", 0), eight, Stored(3, "fine", 100)});
    ReceiveResult r = Receive({1, 2, 3});
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_NE(r.skipped[0].find("0 frames"), std::string::npos) << r.skipped[0];
    ASSERT_EQ(r.received.size(), 1u);
    const auto messages = Sampler().MessagesReceived();
    std::vector<uint32_t> afterHeaders;
    for (size_t i = 0; i + 1 < messages.size(); ++i)
        if (messages[i] == 0x01200000u) afterHeaders.push_back(messages[i + 1]);
    ASSERT_EQ(afterHeaders.size(), 3u);
    EXPECT_EQ(afterHeaders[0], 0x01050000u); // Abort Procedure
    EXPECT_EQ(afterHeaders[1], 0x01050000u);
    EXPECT_EQ(afterHeaders[2], 0x01220000u); // Begin Sample Transfer
    EXPECT_TRUE(Sampler().Problems().empty()) << Sampler().Problems().front();
}

// "receive all": the list and the receive are one conversation under one lock, so another program
// cannot take the sampler between them.
TEST_F(SampleReceiveTest, TheListAndTheReceiveHoldOneLock) {
    MakeBus("A3000");
    SendTwo();
    std::string inUse;
    {
        CSamplerConversation exchange(Port(), *search, cancel);
        MemoryListResult l = ListSamplerMemory(exchange, {});
        ASSERT_TRUE(l.result.Completed()) << l.result.message;
        SamplerConfig config = Sampler().Config();
        config.inUse = true; // another program would now be refused the sampler, and so would a new lock
        Sampler().SetConfig(config);
        ReceiveResult r = ReceiveSamples(exchange, {1, 2}, ReceiveOptions{out.Path()}, {});
        ASSERT_TRUE(r.result.Completed()) << r.result.message;
        EXPECT_EQ(r.received.size(), 2u);
        // Held once more by the same port (as send --append holds it for its batch).
        EXPECT_NE(Port().LockDevice(Port().m_haId, Port().m_target, Port().m_lun, inUse), nullptr);
    }
    EXPECT_EQ(Port().LockDevice(Port().m_haId, Port().m_target, Port().m_lun, inUse), nullptr);
}

} // namespace
