// A batch cancelled while the sampler answered Wait leaves the sampler holding the awaited reply;
// the next Transfer must still work without a new search.
#include <gtest/gtest.h>

#include <algorithm>

#include "TransferFixture.h"
#include "smdi/SmdiCodes.h"

namespace {

struct CancelPoint {
    const char* label;
    const char* sampler; // wait fault: the step at which Cancel is pressed
};

const CancelPoint kPoints[] = {
    {"identify", "0:5=A3000+wait=3@identify"},
    {"sample_header", "0:5=A3000+wait=3@sampleheader"},
    {"begin", "0:5=A3000+wait=3@begin"},
    {"packet", "0:5=A3000+wait=3@1"},
};

class BatchAfterCancel : public TransferFixture, public ::testing::WithParamInterface<CancelPoint> {};

TEST_P(BatchAfterCancel, NextTransferSendsEverything) {
    MakeBus(GetParam().sampler);
    AddMono(2, 3000);
    CScsiPort* port = ports->GetScsiPort();
    int waits = 0;
    port->m_waitSleep = [&](uint32_t) {
        if (++waits == 1) cancel.Cancel();
    };
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    ASSERT_EQ(list.m_sampleList.size(), 2u);
    ASSERT_TRUE(bus->FirstSampler()->ReplyWaiting()); // the sampler still owes its answer

    port->m_waitSleep = [](uint32_t) {};
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_TRUE(list.m_sampleList.empty());
    EXPECT_TRUE(search->IsSamplerIdentified(*port));
    auto stored = bus->FirstSampler()->StoredSamples();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "s1");
    EXPECT_EQ(stored[0].words.size(), stored[0].length);
    EXPECT_EQ(stored[1].name, "s2");
    EXPECT_FALSE(bus->FirstSampler()->ReplyWaiting());
}

INSTANTIATE_TEST_SUITE_P(Steps, BatchAfterCancel, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.label); });

// Cancel again while the old reply is still being awaited: the batch ends as cancelled, sends no sample.
TEST_F(TransferFixture, CancelWhileTheOldReplyIsAwaitedEndsQuietly) {
    MakeBus("0:5=A3000+wait=50@1");
    AddMono(1, 3000);
    CScsiPort* port = ports->GetScsiPort();
    int waits = 0;
    port->m_waitSleep = [&](uint32_t) {
        if (++waits == 1) cancel.Cancel();
    };
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    waits = 0;
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(list.m_sampleList.size(), 1u);
    EXPECT_TRUE(search->IsSamplerIdentified(*port));
    EXPECT_TRUE(host.controlsEnabled);
}

// A second Run while one is in Master Identify (an observer that starts one) does nothing.
TEST_F(TransferFixture, TransferPressedDuringMasterIdentifyIsIgnored) {
    MakeBus("0:5=A3000+wait=2@identify");
    AddMono(2);
    RecordingObserver other(log, list);
    ports->GetScsiPort()->m_waitSleep = [&](uint32_t) {
        EXPECT_EQ(batch->Run(other, cancel).outcome, BatchOutcome::None);
    };
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    auto messages = bus->FirstSampler()->MessagesReceived();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), 0x00010000u), 1);
    EXPECT_TRUE(bus->FirstSampler()->Problems().empty()) << bus->FirstSampler()->Problems().front();
    EXPECT_EQ(bus->FirstSampler()->StoredSamples().size(), 2u);
}

} // namespace
