#include "MemoryFixture.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "memory/SamplerMemoryList.h"

namespace {

using kestrova::test::Sine;

// The gap at number 2 gives the tests an empty number between two held ones, which the sampler
// answers differently from a number out of range.
class SamplerMemoryOpsTest : public MemoryFixture {
  protected:
    // Three samples sent as 1, 2, 3 (names s1, s2, s3), then number 2 deleted on the sampler itself.
    void HoldOneAndThree() {
        AddMono(3);
        SendAll();
        // Taken out of the emulator's own store and not with DeleteSamples, so the setup does not
        // depend on the operation under test and puts no Delete Sample among the messages
        // received.
        std::vector<EmulatedSample> kept = Sampler().StoredSamples();
        std::erase_if(kept, [](const EmulatedSample& s) { return s.number == 2; });
        Sampler().SetStoredSamples(kept);
    }
    // What the emulator really holds, as pairs of number and name, independent of any list
    // operation. Sorting puts the lowest number first, so in the tests below Held()[0] is sample 1
    // as long as it is held and Held().back() is sample 3.
    std::vector<std::pair<uint32_t, std::string>> Held() const {
        std::vector<std::pair<uint32_t, std::string>> held;
        for (const auto& s : bus->FirstSampler()->StoredSamples())
            held.emplace_back(s.number, s.name);
        std::sort(held.begin(), held.end());
        return held;
    }
};

TEST_F(SamplerMemoryOpsTest, ListReadsEveryNumberUntilOutOfRangeAndSkipsGaps) {
    MakeBus("A3000+samples=8");
    WavFile looped;
    looped.words = Sine(440, 22050, 1000);
    looped.rate = 22050;
    looped.smpl = true;
    looped.unityNote = 69;
    looped.loopStart = 100;
    looped.loopEnd = 900;
    AddWav("loop.wav", looped);
    AddMono(2);
    SendAll();
    std::vector<EmulatedSample> kept = Sampler().StoredSamples();
    std::erase_if(kept, [](const EmulatedSample& s) { return s.number == 2; });
    Sampler().SetStoredSamples(kept);

    std::vector<int32_t> asked;
    // Each sample is handed over as its header arrives, before the list ends, so a window can show it.
    std::vector<uint32_t> found;
    std::vector<size_t> askedWhenFound;
    MemoryListResult l = ListSamplerMemory(
        Port(), *search, [&](const OperationProgress& p) { asked.push_back(p.packet); }, cancel,
        [&](const SmdiSampleHeader& h) {
            found.push_back(h.number);
            askedWhenFound.push_back(asked.size());
        });
    ASSERT_TRUE(l.result.Completed()) << l.result.message;
    EXPECT_EQ(found, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(askedWhenFound, (std::vector<size_t>{1, 3}));
    // 0 is out of range (numbers begin at 1), 1 to 8 are asked for, 9 is out of range.
    EXPECT_EQ(l.requests, 10u);
    ASSERT_EQ(l.samples.size(), 2u);
    const SmdiSampleHeader& a = l.samples[0];
    EXPECT_EQ(a.number, 1u);
    EXPECT_EQ(a.name, "loop");
    EXPECT_EQ(a.Rate(), 22050u);
    EXPECT_EQ(a.length, 1004u); // the four frames appended to a sample not looped whole
    EXPECT_EQ(a.loopControl, 0);
    EXPECT_EQ(a.loopStart, 100u);
    EXPECT_EQ(a.loopEnd, 900u);
    EXPECT_EQ(a.rootKey, 69);
    EXPECT_EQ(l.samples[1].number, 3u);
    EXPECT_EQ(l.samples[1].length, 304u); // 300 frames and the four appended
    EXPECT_EQ(l.samples[1].loopControl, 1);
    EXPECT_FALSE(asked.empty());
}

TEST_F(SamplerMemoryOpsTest, ListStopsAtTheHardBoundWhenOutOfRangeNeverComes) {
    MakeBus("A3000+samples=100000");
    MemoryListResult l = ListSamplerMemory(Port(), *search, {}, cancel);
    EXPECT_EQ(l.result.outcome, SamplerOutcome::Failed);
    EXPECT_EQ(l.requests, kMemoryListMaxRequests);
    EXPECT_NE(l.result.message.find("65536"), std::string::npos) << l.result.message;
}

TEST_F(SamplerMemoryOpsTest, ListFaultsEndWithAMessage) {
    for (const char* faults : {"+reject@headerrequest", "+short@headerrequest", "+vanish@headerrequest",
                               "+unknown@headerrequest", "+wait=40@headerrequest"}) {
        SCOPED_TRACE(faults);
        MakeBus("A3000");
        HoldOneAndThree();
        SetFaults(faults);
        MemoryListResult l = ListSamplerMemory(Port(), *search, {}, cancel);
        EXPECT_EQ(l.result.outcome, SamplerOutcome::Failed);
        EXPECT_FALSE(l.result.message.empty());
        EXPECT_TRUE(l.samples.empty());
    }
}

TEST_F(SamplerMemoryOpsTest, DeleteAndRenameChangeWhatTheSamplerHolds) {
    MakeBus("A3000+samples=8");
    HoldOneAndThree();
    SamplerResult renamed = RenameSample(Port(), *search, 3, "Kick 16 chars ok", cancel);
    ASSERT_TRUE(renamed.Completed()) << renamed.message;
    EXPECT_EQ(Held(), (std::vector<std::pair<uint32_t, std::string>>{{1, "s1"}, {3, "Kick 16 chars ok"}}));

    // Number 2 is empty and 9 out of range: reported, and number 1 still goes.
    DeleteResult d = DeleteSamples(Port(), *search, {2, 1, 9}, {}, cancel);
    EXPECT_EQ(d.result.outcome, SamplerOutcome::Failed);
    EXPECT_EQ(d.deleted, (std::vector<uint32_t>{1}));
    ASSERT_EQ(d.skipped.size(), 2u);
    EXPECT_NE(d.skipped[0].find("no sample at that number (0020/0002)"), std::string::npos) << d.skipped[0];
    EXPECT_NE(d.skipped[1].find("out of range (0020/0000)"), std::string::npos) << d.skipped[1];
    EXPECT_EQ(Held(), (std::vector<std::pair<uint32_t, std::string>>{{3, "Kick 16 chars ok"}}));
}

TEST_F(SamplerMemoryOpsTest, RenameRejectsAndRefusals) {
    struct Row {
        const char* faults;
        uint32_t number;
        const char* name;
        SamplerOutcome outcome;
        const char* says;
        bool sent; // a Sample Name went out
        SamplerAdvice advice = SamplerAdvice::None;
    };
    const Row rows[] = {
        {"", 2, "x", SamplerOutcome::Failed, "no sample at that number", true},
        {"", 200, "x", SamplerOutcome::Failed, "sample number out of range", true},
        {"", 1, "seventeen chars!!", SamplerOutcome::Refused, "at most 16", false},
        {"", 1, "", SamplerOutcome::Refused, "at least one character", false},
        {"", 1, "tab\there", SamplerOutcome::Refused, "control characters", false},
        {"", 1, "Caf\xc3\xa9", SamplerOutcome::Refused, "ASCII", false},
        {"+reject@rename", 1, "x", SamplerOutcome::Failed, "not appropriate now", true,
         SamplerAdvice::BulkProtect},
        {"+vanish@rename", 1, "x", SamplerOutcome::Failed, "SCSI Error", false},
        {"+wait=3@rename", 1, "x", SamplerOutcome::Completed, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.faults) + " " + row.name);
        MakeBus("A3000");
        HoldOneAndThree();
        SetFaults(row.faults);
        SamplerResult r = RenameSample(Port(), *search, row.number, row.name, cancel);
        EXPECT_EQ(r.outcome, row.outcome) << r.message;
        EXPECT_NE(r.message.find(row.says), std::string::npos) << r.message;
        if (row.advice != SamplerAdvice::None) {
            EXPECT_EQ(r.advice, row.advice);
        }
        const auto messages = Sampler().MessagesReceived();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), 0x01230000u), row.sent ? 1 : 0);
        EXPECT_EQ(Held()[0].second, row.outcome == SamplerOutcome::Completed ? row.name : "s1");
    }
}

TEST_F(SamplerMemoryOpsTest, DeleteFaultsLeaveTheSampleWhereTheSamplerDidNotDeleteIt) {
    struct Row {
        const char* faults;
        const char* says;
        size_t held; // a Wait without end still came after the sampler deleted the first one
    };
    for (const Row& row :
         {Row{"+reject@delete", "rejected the Delete Sample", 2}, Row{"+nak@delete", "unexpectedly", 2},
          Row{"+timeout@delete", "SCSI Error", 2}, Row{"+wait=40@delete", "kept answering Wait", 1}}) {
        SCOPED_TRACE(row.faults);
        MakeBus("A3000");
        HoldOneAndThree();
        SetFaults(row.faults);
        DeleteResult d = DeleteSamples(Port(), *search, {1, 3}, {}, cancel);
        EXPECT_EQ(d.result.outcome, SamplerOutcome::Failed);
        EXPECT_NE(d.result.message.find(row.says), std::string::npos) << d.result.message;
        EXPECT_TRUE(d.deleted.empty());
        EXPECT_EQ(Held().size(), row.held);
    }
}

// The safety rule: nothing goes to a device that the last search did not identify as a sampler.
TEST_F(SamplerMemoryOpsTest, NothingIsSentWithoutAnIdentifiedSampler) {
    MakeBus("0:5=A3000,0:0=disk", false);
    ports->CreateScsiPort(); // a port, but no search identified anything on it
    const std::string refused = "No sampler is verified";
    EXPECT_NE(ListSamplerMemory(Port(), *search, {}, cancel).result.message.find(refused), std::string::npos);
    ReceiveOptions options;
    options.folder = out.Path();
    EXPECT_EQ(ReceiveSamples(Port(), *search, {1}, options, {}, cancel).result.outcome,
              SamplerOutcome::Refused);
    EXPECT_EQ(DeleteSamples(Port(), *search, {1}, {}, cancel).result.outcome, SamplerOutcome::Refused);
    EXPECT_EQ(RenameSample(Port(), *search, 1, "x", cancel).outcome, SamplerOutcome::Refused);
    EXPECT_TRUE(Sampler().MessagesReceived().empty());
    EXPECT_EQ(DiskWrites(), 0u);
}

// Another program holds the sampler: nothing is sent, and the user is told who.
TEST_F(SamplerMemoryOpsTest, ASamplerHeldByAnotherProgramIsLeftAlone) {
    MakeBus("A3000");
    HoldOneAndThree();
    const size_t before = Sampler().MessagesReceived().size();
    SamplerConfig config = Sampler().Config();
    config.inUse = true;
    Sampler().SetConfig(config);
    MemoryListResult l = ListSamplerMemory(Port(), *search, {}, cancel);
    EXPECT_EQ(l.result.outcome, SamplerOutcome::Refused);
    EXPECT_FALSE(l.result.message.empty());
    EXPECT_EQ(DeleteSamples(Port(), *search, {1}, {}, cancel).result.outcome, SamplerOutcome::Refused);
    EXPECT_EQ(Sampler().MessagesReceived().size(), before);
    EXPECT_EQ(Held().size(), 2u);
}

TEST_F(SamplerMemoryOpsTest, CancelBeforeTheNextNumberStopsTheList) {
    MakeBus("A3000");
    HoldOneAndThree();
    MemoryListResult l = ListSamplerMemory(
        Port(), *search,
        [&](const OperationProgress& p) {
            if (p.packet == 2) cancel.Cancel();
        },
        cancel);
    EXPECT_EQ(l.result.outcome, SamplerOutcome::Cancelled);
    EXPECT_EQ(l.requests, 2u);
    EXPECT_EQ(l.samples.size(), 1u);
}

// Numbers that end properly at 65535: the list reaches the "out of range" of 65536 and is complete.
TEST_F(SamplerMemoryOpsTest, ListReachesTheEndOfNumbersUpTo65535) {
    MakeBus("A3000+samples=65535");
    // Placed in the emulator directly, because samples sent to an empty sampler are numbered from
    // 1.
    Sampler().SetStoredSamples({[] {
        EmulatedSample s;
        s.number = 65535;
        s.bits = 16;
        s.channels = 1;
        s.period = 22675;
        s.length = 2;
        s.loopEnd = 2;
        s.loopControl = 1;
        s.name = "last";
        s.words = {1, 2};
        return s;
    }()});
    MemoryListResult l = ListSamplerMemory(Port(), *search, {}, cancel);
    ASSERT_TRUE(l.result.Completed()) << l.result.message;
    // Numbers 0 to 65536 make 65537 requests. The 65534 empty numbers before the last one must not
    // be taken for the end.
    EXPECT_EQ(l.requests, 65537u);
    ASSERT_EQ(l.samples.size(), 1u);
    EXPECT_EQ(l.samples[0].number, 65535u);
}

// Cancel while the sampler answers Wait to a Delete Sample or Sample Name that went out: the answer is
// waited for, and what the sampler did is reported; when it never comes, that it is not known.
TEST_F(SamplerMemoryOpsTest, CancelDuringTheWaitOfAChangeReportsWhatTheSamplerDid) {
    struct Row {
        const char* faults;
        bool rename;
        SamplerOutcome outcome;
        SamplerError error;
        std::vector<uint32_t> deleted;
        const char* says;
    };
    const Row rows[] = {
        {"+wait=3@delete", false, SamplerOutcome::Cancelled, SamplerError::None, {1}, ""},
        {"+wait=60@delete",
         false,
         SamplerOutcome::Failed,
         SamplerError::NotKnown,
         {},
         "may have deleted sample 1"},
        {"+wait=3@rename", true, SamplerOutcome::Completed, SamplerError::None, {}, ""},
        {"+wait=60@rename",
         true,
         SamplerOutcome::Failed,
         SamplerError::NotKnown,
         {},
         "may have renamed sample 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.faults);
        MakeBus("A3000");
        HoldOneAndThree();
        SetFaults(row.faults);
        cancel.Reset();
        Port().m_waitSleep = [&](uint32_t) { cancel.Cancel(); };
        SamplerResult r;
        if (row.rename) {
            r = RenameSample(Port(), *search, 1, "New", cancel);
            EXPECT_EQ(Held()[0].second, row.outcome == SamplerOutcome::Completed ? "New" : Held()[0].second);
        } else {
            DeleteResult d = DeleteSamples(Port(), *search, {1, 3}, {}, cancel);
            r = d.result;
            EXPECT_EQ(d.deleted, row.deleted);
            // Sample 3 was never asked for.
            EXPECT_EQ(Held().back().first, 3u);
        }
        EXPECT_EQ(r.outcome, row.outcome) << r.message;
        EXPECT_EQ(r.error, row.error) << r.message;
        EXPECT_NE(r.message.find(row.says), std::string::npos) << r.message;
    }
}

} // namespace
