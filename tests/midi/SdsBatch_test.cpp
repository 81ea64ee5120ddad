// The Sample Transfer page's batch by SDS and the Sampler Memory page's receive by SDS, in the core: what
// the emulated sampler holds, what the observer hears, and that nothing goes where the sampler chosen on
// MIDI does not answer as itself.
#include <gtest/gtest.h>

#include "MidiFixture.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "midi/SdsMessages.h"
#include "midilink/SdsBatch.h"
#include "midilink/SdsReceiveFiles.h"
#include "samples/CSampleList.h"

namespace {

class CRecordingObserver : public ITransferObserver {
  public:
    void OnStateChanged(TransferState state) override { states.push_back(state); }
    void OnProgress(const TransferProgress& p) override { progress.push_back(p); }
    void OnMessage(const TransferMessage& m) override { messages.push_back(m.text); }
    void OnNotVerified() override {}
    void OnSampleSent(const SentSample& s) override { sent.push_back(s.number); }
    void OnBatchEnded(const BatchResult& r) override { ended.push_back(r.outcome); }

    std::vector<TransferState> states;
    std::vector<TransferProgress> progress;
    std::vector<std::string> messages;
    std::vector<int> sent;
    std::vector<BatchOutcome> ended;
};

SampleEntry Entry(const kestrova::test::TempDir& dir, const std::string& name, uint32_t frames,
                  uint16_t channels = 1) {
    kestrova::test::WavLayout layout;
    layout.channels = channels;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(330, 44100, frames, channels));
    SampleEntry e;
    e.m_strPath = dir.File(name + ".wav");
    kestrova::test::WriteFile(e.m_strPath, kestrova::test::BuildWav(layout));
    EXPECT_NE(CSampleList::ReadWaveInfo(e), 0);
    e.m_strName = name;
    return e;
}

} // namespace

TEST(SdsBatch, SendsOnlyToTheSamplerChosenAndReportsAsABatch) {
    struct Case {
        const char* description;
        MidiSamplerModel chosen;
        bool stereo; // a third entry of two channels
        BatchOutcome outcome;
        size_t stored;
        const char* message; // part of the one message, or "" for none
    };
    const Case cases[] = {
        {"0:5=A4000", MidiSamplerModel::A4000, false, BatchOutcome::Completed, 2, ""},
        {"0:5=A4000+sds-openloop", MidiSamplerModel::A4000, false, BatchOutcome::Completed, 2, ""},
        {"0:5=A4000", MidiSamplerModel::A5000, false, BatchOutcome::Refused, 0, "not the A5000"},
        {"0:5=A4000+midi-unplugged", MidiSamplerModel::A4000, false, BatchOutcome::Refused, 0,
         "no identity reply"},
        {"0:5=A4000", MidiSamplerModel::A4000, true, BatchOutcome::Refused, 0, "SDS carries one channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MidiFixture f(c.description);
        kestrova::test::TempDir dir;
        std::vector<SampleEntry> entries{Entry(dir, "A", 100), Entry(dir, "B", 41)};
        if (c.stereo) entries.push_back(Entry(dir, "C", 50, 2));
        SdsBatchRequest request;
        request.ports = f.ports.get();
        request.sampler = {"emu:0:5", 0, c.chosen};
        request.firstNumber = 3;
        CRecordingObserver seen;
        CancelToken cancel;
        std::vector<SdsSampleSent> told;
        const BatchResult r = RunSdsBatch(request, entries, seen, cancel,
                                          [&](const SdsSampleSent& s) { told.push_back(s); }, {});
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(f.sampler->StoredSamples().size(), c.stored);
        ASSERT_EQ(seen.ended, std::vector<BatchOutcome>{c.outcome});
        EXPECT_EQ(seen.states.back(), TransferState::Idle);
        if (*c.message) {
            ASSERT_EQ(seen.messages.size(), 1u);
            EXPECT_NE(seen.messages[0].find(c.message), std::string::npos) << seen.messages[0];
            EXPECT_TRUE(seen.sent.empty());
            continue;
        }
        EXPECT_TRUE(seen.messages.empty());
        EXPECT_EQ(seen.sent, (std::vector<int>{3, 4}));
        ASSERT_EQ(told.size(), 2u);
        const bool handshake = std::string(c.description).find("openloop") == std::string::npos;
        EXPECT_EQ(told[0].handshake, handshake);
        EXPECT_EQ(told[0].packets, 3u); // 100 words, 40 a packet
        EXPECT_EQ(told[1].packets, 2u);
        EXPECT_EQ(f.sampler->StoredSamples()[0].number, 3u);
        // Packets counted per sample, the time left at MIDI speed falling to nothing.
        ASSERT_FALSE(seen.progress.empty());
        EXPECT_EQ(seen.progress.back().progress.secondsLeft, sds::TransferSeconds(0, 16, 0));
        EXPECT_EQ(seen.progress.front().progress.packetCount, 3);
    }
}

TEST(SdsBatch, ReceivesIntoAFolderAndSaysWhatDidNotCome) {
    MidiFixture f("0:5=A4000");
    kestrova::test::TempDir dir;
    std::vector<SampleEntry> entries{Entry(dir, "A", 100)};
    SdsBatchRequest request;
    request.ports = f.ports.get();
    request.sampler = {"emu:0:5", 0, MidiSamplerModel::A4000};
    CRecordingObserver seen;
    CancelToken cancel;
    ASSERT_EQ(RunSdsBatch(request, entries, seen, cancel, {}, {}).outcome, BatchOutcome::Completed);

    int reports = 0;
    const SdsReceiveResult r = ReceiveSdsIntoFolder(*f.ports, request.sampler, {1, 2}, dir.Path(), false,
                                                    cancel, [&](const OperationProgress&) { ++reports; });
    EXPECT_EQ(r.end, SdsReceiveEnd::NotAll);
    ASSERT_EQ(r.received.size(), 1u);
    EXPECT_EQ(r.received[0].path, dir.File(ReceivedFileName(1, "")));
    EXPECT_EQ(r.received[0].sample.words.size(), 100u);
    ASSERT_EQ(r.notReceived.size(), 1u);
    EXPECT_EQ(r.notReceived[0].number, 2u);
    EXPECT_EQ(r.notReceived[0].file, WaveFileError::None); // the dump did not come
    EXPECT_EQ(reports, 3);
    // The file is there now: not replaced unless asked.
    const SdsReceiveResult again =
        ReceiveSdsIntoFolder(*f.ports, request.sampler, {1}, dir.Path(), false, cancel, {});
    ASSERT_EQ(again.notReceived.size(), 1u);
    EXPECT_EQ(again.notReceived[0].file, WaveFileError::Exists);
    // Another model answering: nothing asked.
    const SdsReceiveResult other = ReceiveSdsIntoFolder(*f.ports, {"emu:0:5", 0, MidiSamplerModel::A3000},
                                                        {1}, dir.Path(), true, cancel, {});
    EXPECT_EQ(other.end, SdsReceiveEnd::NoSampler);
    EXPECT_TRUE(other.received.empty());
}
