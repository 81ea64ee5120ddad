// Batches that end before the list is through: what the sampler holds afterwards, what goes to it
// after Cancel or a failure, and where the next Transfer continues.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TransferFixture.h"
#include "samples/SampleSorting.h"
#include "settings/PacketPauseSetting.h"
#include "smdi/SmdiCodes.h"
#include "transfer/TransferTexts.h"

namespace {

size_t Count(const std::vector<uint32_t>& messages, uint32_t code) {
    return size_t(std::count(messages.begin(), messages.end(), code));
}

// End of Procedure before the last packet: the sampler holds part of the sample, so it is no success.
TEST_F(TransferFixture, EndOfProcedureBeforeTheLastPacketIsAFailure) {
    MakeBus("0:5=A3000+eop@1");
    AddMono(3, 3000); // 6000 bytes, three packets of 2032
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], TransferTexts::EndedEarly("s1", 4064, 6008));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_TRUE(host.last.sent.empty());
    EXPECT_TRUE(bus->FirstSampler()->StoredSamples().empty());
    EXPECT_EQ(prefs.shown, SamplerShown::NotVerified);
}

// Cancel between two samples: nothing more goes out, not even the next header.
TEST_F(TransferFixture, CancelBetweenSamplesSendsNothingMore) {
    MakeBus("0:5=A3000");
    AddMono(3, 3000);
    size_t messagesAtCancel = 0;
    host.onProgress = [&](const TransferProgress& p) {
        if (p.samplesDone == 1 && !cancel.IsCancelled()) {
            cancel.Cancel();
            messagesAtCancel = bus->FirstSampler()->MessagesReceived().size();
        }
    };
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    EXPECT_EQ(bus->FirstSampler()->MessagesReceived().size(), messagesAtCancel);
    EXPECT_EQ(Count(bus->FirstSampler()->MessagesReceived(), SMDIM_ABORTPROCEDURE), 0u);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"s2", "s3"}));
    ASSERT_EQ(bus->FirstSampler()->StoredSamples().size(), 1u);
}

// Cancel or a failure inside a sample takes the sampler out of it with Abort Procedure, so the next
// sample does not start over a half-written one.
struct AbortCase {
    const char* label;
    const char* sampler;
    bool cancelAtSecondPacket;
    BatchOutcome outcome;
    size_t aborts; // Abort Procedure messages the sampler got
};

const AbortCase kAbortCases[] = {
    {"cancel", "0:5=A3000", true, BatchOutcome::Cancelled, 1},
    {"nak", "0:5=A3000+nak@1", false, BatchOutcome::Failed, 1},
    {"wrong_packet", "0:5=A3000+unknown@2", false, BatchOutcome::Failed, 1},
    {"begin_refused", "0:5=A3000+nak@begin", false, BatchOutcome::Failed, 1},
    // The sampler that ended the procedure itself, or the one gone from the bus, gets none.
    {"early_end", "0:5=A3000+eop@1", false, BatchOutcome::Failed, 0},
    {"header_rejected", "0:5=A3000+bulkprotect", false, BatchOutcome::Failed, 0},
    {"vanished", "0:5=A3000+vanish@1", false, BatchOutcome::Failed, 0},
};

class AbortTest : public TransferFixture, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortTest, LeavesTheSamplerOutsideAnyProcedure) {
    const AbortCase& c = GetParam();
    MakeBus(c.sampler);
    AddMono(2, 3000);
    if (c.cancelAtSecondPacket)
        host.onProgress = [&](const TransferProgress& p) {
            if (p.packetPos == 1) cancel.Cancel();
        };
    Run();
    EXPECT_EQ(host.last.outcome, c.outcome);
    CEmulatedSampler* sampler = bus->FirstSampler();
    EXPECT_EQ(Count(sampler->MessagesReceived(), SMDIM_ABORTPROCEDURE), c.aborts);
    EXPECT_TRUE(sampler->StoredSamples().empty());
    EXPECT_TRUE(sampler->Problems().empty() || !c.aborts) << sampler->Problems().front();
    EXPECT_EQ(list.m_sampleList.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Ends, AbortTest, ::testing::ValuesIn(kAbortCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Which changes of the list keep the numbers of a stopped batch: the entries left must still lead the
// list in their order.
struct ContinueCase {
    const char* label;
    void (*change)(TransferFixture&, CSampleList&);
    int startNumber;
};

const ContinueCase kContinueCases[] = {
    {"unchanged", [](TransferFixture&, CSampleList&) {}, 3},
    {"renamed", [](TransferFixture&, CSampleList& l) { l.m_sampleList.front().m_strName = "other"; }, 3},
    {"added_after", [](TransferFixture& f, CSampleList&) { f.AddMonoNamed("extra"); }, 3},
    {"erased_one",
     [](TransferFixture&, CSampleList& l) {
         l.m_sampleList.pop_front();
         l.RebuildRows();
     },
     3},
    {"added_before",
     [](TransferFixture& f, CSampleList& l) {
         f.AddMonoNamed("extra");
         l.m_sampleList.splice(l.m_sampleList.begin(), l.m_sampleList, std::prev(l.m_sampleList.end()));
         l.RebuildRows();
     },
     1},
    {"sorted_reverse",
     [](TransferFixture&, CSampleList& l) {
         l.m_sampleList.reverse();
         l.RebuildRows();
     },
     1},
};

class ContinueTest : public TransferFixture, public ::testing::WithParamInterface<ContinueCase> {
  public:
    using TransferFixture::AddWav;
};

TEST_P(ContinueTest, NextTransferStartsWhereTheNumbersStillMeanSomething) {
    const ContinueCase& c = GetParam();
    MakeBus("0:5=A3000");
    AddMono(4, 3000);
    host.onProgress = [&](const TransferProgress& p) {
        if (p.samplesDone == 2) cancel.Cancel();
    };
    Run();
    ASSERT_EQ(host.last.nextNumber, 3);
    host.onProgress = nullptr;
    c.change(*this, list);
    EXPECT_EQ(batch->ContinueNumber(), c.startNumber);
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    EXPECT_EQ(host.last.startNumber, c.startNumber);
    EXPECT_EQ(host.last.sent.front().number, c.startNumber);
    // Continued, the two samples sent first are still in the sampler.
    auto stored = bus->FirstSampler()->StoredSamples();
    if (c.startNumber == 3) {
        ASSERT_GE(stored.size(), 3u);
        EXPECT_EQ(stored[0].name, "s1");
        EXPECT_EQ(stored[1].name, "s2");
    }
    EXPECT_TRUE(host.last.continueNote.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, ContinueTest, ::testing::ValuesIn(kContinueCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TransferFixture, AGivenStartNumberIsUsedAsItIs) {
    // A sampler that takes every number there is (the emulated one takes 1 to 128 unless told).
    MakeBus("0:5=A3000+samples=16777215");
    AddMono(2);
    batch->m_startNumber = 40;
    Run();
    auto stored = bus->FirstSampler()->StoredSamples();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].number, 40u);
    EXPECT_EQ(stored[1].number, 41u);

    AddMono(1);
    batch->m_startNumber = 0xFFFFFF;
    Run(); // 16777215 is the last number there is: one sample fits
    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    AddMono(2);
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Refused);
    EXPECT_EQ(host.messages.back(), TransferTexts::StartNumberTooHigh(0xFFFFFF));
}

// The file is cut short while its packets go out: that sample ends with a message, nothing crashes.
TEST_F(TransferFixture, AFileThatShrinksWhileItIsSentEndsItsSample) {
    MakeBus("0:5=A3000");
    std::vector<std::string> paths = AddMono(2, 6000);
    host.onProgress = [&](const TransferProgress& p) {
        if (p.packetPos == 1) std::filesystem::resize_file(paths[0], 100);
    };
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("The file " + paths[0] + " became shorter while it was being sent", 0),
              0u)
        << host.messages[0];
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_TRUE(bus->FirstSampler()->StoredSamples().empty());
    EXPECT_EQ(Count(bus->FirstSampler()->MessagesReceived(), SMDIM_ABORTPROCEDURE), 1u);
}

} // namespace

namespace {

// The stored pause is read as hostile input: only 0 to 1000 counts.
TEST(PacketPauseSetting, OnlyAPauseFrom0To1000IsTaken) {
    const struct {
        const char* stored;
        int read;
    } cases[] = {{nullptr, 10}, {"0", 0}, {"250", 250}, {"1000", 1000}, {"1001", 10}, {"-1", 10}, {"x", 10}};
    for (const auto& c : cases) {
        CMemorySettingsStore store;
        if (c.stored) store.WriteValue(kSettingsSection, kPacketPauseKey, c.stored);
        EXPECT_EQ(ReadPacketPause(store), c.read) << (c.stored ? c.stored : "absent");
    }
    CMemorySettingsStore store;
    WritePacketPause(store, 40);
    EXPECT_EQ(ReadPacketPause(store), 40);
}

} // namespace
