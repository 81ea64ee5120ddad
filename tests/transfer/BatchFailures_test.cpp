// Every way a batch ends early: the text the user sees, the list left behind, the page unlocked,
// and nothing sent anywhere but the identified sampler.
#include <gtest/gtest.h>

#include <cstdio>

#include "TransferFixture.h"
#include "conversation/ConversationTexts.h"
#include "transfer/TransferTexts.h"

namespace {

struct FailureCase {
    const char* label;
    const char* sampler;          // faults of the sampler at 0:5
    const char* message;          // the text shown
    std::vector<int> sentNumbers; // the samples that arrived
    size_t remaining;             // entries left in the list of three
    bool notVerified;             // the Preferences page shows "Not Verified"
    bool identifiedAfter;         // the sampler may be used again without a new search
    SamplerError error;           // what stopped it, for code to decide on
    SamplerAdvice advice;         // what the user can do, worded by each front end
};

const FailureCase kFailures[] = {
    {"identify_rejected",
     "A3000+reject@identify",
     "Sampler Communication Error: 0x20000",
     {},
     3,
     true,
     true,
     SamplerError::Rejected,
     SamplerAdvice::TryAgain},
    {"identify_unknown",
     "A3000+unknown@identify",
     "Sampler Communication Error: 0x3000000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    {"bulk_protect",
     "A3000+bulkprotect",
     "Send Sample Header Error: 0x20000\nThe sampler's reason: message not appropriate now (0002/0002)",
     {},
     3,
     true,
     true,
     SamplerError::BulkProtect,
     SamplerAdvice::BulkProtect},
    {"memory_full",
     "A3000+memory=1000",
     "Send Sample Header Error: 0x20000\nThe sampler's reason: not enough sample memory (0020/0004)",
     {},
     3,
     true,
     true,
     SamplerError::NoMemory,
     SamplerAdvice::FreeMemory},
    {"header_nak",
     "A3000+nak@sampleheader",
     "Send Sample Header Error: 0x1010000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    {"begin_abort",
     "A3000+abort@begin",
     "Begin Sample Transfer Error: 0x1050000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    {"begin_unknown",
     "A3000+unknown@begin",
     "Begin Sample Transfer Error: 0x3000000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    // Mended: the packet phase names the reply instead of stopping without a word.
    {"packet_nak",
     "A3000+nak@packet",
     "Data Packet Error: 0x1010000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    {"packet_abort_second",
     "A3000+abort@1",
     "Data Packet Error: 0x1050000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    // A Message Reject names the sampler's reason, as the header's does.
    {"packet_reject",
     "A3000+reject@packet",
     "Data Packet Error: 0x20000\nThe sampler's reason: message not appropriate now (0002/0002)",
     {},
     3,
     true,
     true,
     SamplerError::Rejected,
     SamplerAdvice::TryAgain},
    {"begin_reject",
     "A3000+reject@begin",
     "Begin Sample Transfer Error: 0x20000\nThe sampler's reason: message not appropriate now (0002/0002)",
     {},
     3,
     true,
     true,
     SamplerError::Rejected,
     SamplerAdvice::TryAgain},
    {"packet_unknown",
     "A3000+unknown@2",
     "Data Packet Error: 0x3000000",
     {},
     3,
     true,
     true,
     SamplerError::Unexpected,
     SamplerAdvice::TryAgain},
    {"packet_length_zero",
     "A3000+packetlen=0",
     "Begin Sample Transfer Error: the sampler announced a packet length of 0 bytes, too short for one Data "
     "Packet",
     {},
     3,
     true,
     true,
     SamplerError::BadReply,
     SamplerAdvice::TryAgain},
    {"packet_length_16",
     "A3000+packetlen=16",
     "Begin Sample Transfer Error: the sampler announced a packet length of 16 bytes, too short for one Data "
     "Packet",
     {},
     3,
     true,
     true,
     SamplerError::BadReply,
     SamplerAdvice::TryAgain},
    {"wait_forever_packet",
     "A3000+wait=31@packet",
     "Sampler Busy: the sampler kept answering Wait after the Data Packet",
     {},
     3,
     true,
     true,
     SamplerError::WaitGaveUp,
     SamplerAdvice::TryAgain},
    {"wait_forever_identify",
     "A3000+wait=40@identify",
     "Sampler Busy: the sampler kept answering Wait after the Master Identify",
     {},
     3,
     true,
     true,
     SamplerError::WaitGaveUp,
     SamplerAdvice::TryAgain},
    {"vanished_in_packets",
     "A3000+vanish@2",
     "SCSI Error during the Data Packet",
     {},
     3,
     true,
     false,
     SamplerError::Scsi,
     SamplerAdvice::SearchAgain},
    {"check_condition_header",
     "A3000+checkcondition@sampleheader",
     "SCSI Error during the Sample Header",
     {},
     3,
     true,
     false,
     SamplerError::Scsi,
     SamplerAdvice::SearchAgain},
    {"timeout_begin",
     "A3000+timeout@begin",
     "SCSI Error during the Begin Sample Transfer",
     {},
     3,
     true,
     false,
     SamplerError::Scsi,
     SamplerAdvice::SearchAgain},
};

class FailureTest : public TransferFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, EndsWithItsTextAndKeepsEveryUntransferredEntry) {
    const FailureCase& c = GetParam();
    MakeBus(std::string("0:0=disk,0:5=") + c.sampler);
    AddMono(3, 3000); // several packets per sample
    prefs.model.clear();
    Run();

    EXPECT_NE(host.last.outcome, BatchOutcome::Completed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind(c.message, 0), 0u) << host.messages[0];
    if (std::string(c.message).find("Error: 0x") != std::string::npos) {
        EXPECT_EQ(host.messages[0], c.message);
    }
    // The core's text says what happened; what to do comes as a code that each front end words.
    EXPECT_EQ(host.messages[0].find("Preferences"), std::string::npos) << host.messages[0];
    EXPECT_EQ(host.advised[0].error, c.error);
    EXPECT_EQ(host.advised[0].advice, c.advice);
    EXPECT_EQ(host.last.error, c.error);
    EXPECT_EQ(host.last.advice, c.advice);
    EXPECT_EQ(host.last.message, host.messages[0]);
    EXPECT_EQ(list.m_sampleList.size(), c.remaining);
    EXPECT_EQ(ListNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.last.remaining, int(c.remaining));
    EXPECT_EQ(prefs.model == "Not Verified", c.notVerified);
    EXPECT_TRUE(host.controlsEnabled);
    EXPECT_TRUE(host.pageSwitch);
    EXPECT_FALSE(host.progressShown);
    EXPECT_EQ(DiskWrites(), 0u);
    EXPECT_EQ(listView.caption, list.TransferCaption());
    EXPECT_EQ(search->IsSamplerIdentified(*ports->GetScsiPort()), c.identifiedAfter);
}

// The label becomes part of the test's name, so a new row needs a unique one made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rows, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.label); });

// The sampler's rejection code and sub-code come beside the text, for code to read.
TEST_F(TransferFixture, AMessageRejectCarriesTheSamplersCodes) {
    const struct {
        const char* sampler;
        uint16_t rejection, sub;
        SamplerError error;
    } cases[] = {{"A3000+memory=1000", 0x0020, 0x0004, SamplerError::NoMemory},
                 {"A3000+reject@packet", 0x0002, 0x0002, SamplerError::Rejected}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampler);
        MakeBus(std::string("0:5=") + c.sampler);
        AddMono(1, 3000);
        Run();
        EXPECT_EQ(host.last.error, c.error);
        EXPECT_EQ(host.last.rejection, c.rejection);
        EXPECT_EQ(host.last.rejectionSub, c.sub);
        list.OnEraseAll();
    }
}

// Find gives a position in the shared event log. Once the first position is known to be 0 or more,
// the two comparisons also prove that the later events were logged, because each must lie beyond
// the one before it.
TEST_F(TransferFixture, IdentifyFailureSetsNotVerifiedAndUnlocksBeforeTheMessageAndShowsNoProgress) {
    MakeBus("0:5=A3000+reject@identify");
    AddMono(2);
    Run();
    int notVerified = log.Find("model:Not Verified");
    int unlocked = log.Find("controls:on");
    int message = log.Find("message");
    ASSERT_GE(notVerified, 0);
    EXPECT_LT(notVerified, unlocked);
    EXPECT_LT(unlocked, message);
    // Checks the whole run, not just its end: a progress display that opened and closed again
    // would fail here.
    EXPECT_FALSE(host.everShown);
    EXPECT_TRUE(bus->FirstSampler()->ReceivedSamples().empty());
}

// The order differs from an identify failure: here the message comes first, while the page is
// still locked, then the model changes, and the controls return last.
TEST_F(TransferFixture, SampleFailureShowsTheMessageBeforeNotVerifiedAndUnlocksLast) {
    MakeBus("0:5=A3000+bulkprotect");
    AddMono(2);
    Run();
    int message = log.Find("message");
    int notVerified = log.Find("model:Not Verified");
    int unlocked = log.Find("controls:on");
    ASSERT_GE(message, 0);
    EXPECT_LT(message, notVerified);
    EXPECT_LT(notVerified, unlocked);
}

// A failure at the second or a later sample: the ones before it arrived and left the list.
TEST_F(TransferFixture, FailureAtALaterSampleLeavesExactlyTheEntriesNotTransferred) {
    MakeBus("0:5=A3000");
    std::vector<std::string> paths = AddMono(4);
    std::remove(paths[2].c_str()); // the third file is gone before the batch
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], TransferTexts::CannotOpenFile(paths[2]));
    EXPECT_EQ(host.last.error, SamplerError::FileMissing);
    EXPECT_EQ(host.last.advice, SamplerAdvice::CheckFile);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"s3", "s4"}));
    EXPECT_EQ(ListNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.m_nNextNumber, 3);
    ASSERT_EQ(host.last.sent.size(), 2u);
    EXPECT_EQ(host.last.sent[1].name, "s2");
    EXPECT_EQ(prefs.model, "Yamaha A3000"); // a missing file says nothing against the sampler
    EXPECT_EQ(bus->FirstSampler()->ReceivedSamples().size(), 2u);
}

TEST_F(TransferFixture, FileThatShrankAfterIntakeIsNotReadPastItsEnd) {
    MakeBus("0:5=A3000");
    std::vector<std::string> paths = AddMono(2, 2000);
    WavFile shorter;
    shorter.words = kestrova::test::Sine(300, 44100, 10);
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(shorter.words);
    kestrova::test::WriteFile(paths[1], kestrova::test::BuildWav(layout));
    Run();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], TransferTexts::FileChanged(paths[1]));
    EXPECT_EQ(host.last.error, SamplerError::FileChanged);
    EXPECT_EQ(host.last.advice, SamplerAdvice::CheckFile);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"s2"}));
}

TEST_F(TransferFixture, ABatchFromSevenCancelledInItsFirstSampleSaysNothingArrived) {
    MakeBus("0:5=A3000");
    AddMono(2, 3000);
    // Set after the entries are added and before Run, so the first sample goes out as number 7.
    batch->m_startNumber = 7;
    // Waits for packetPos 1, so the cancel falls inside the first sample and not before it. That
    // is the case in which number 7 may hold part of a sample.
    host.onProgress = [&](const TransferProgress& p) {
        if (p.samplesDone == 0 && p.packetPos >= 1) cancel.Cancel();
    };
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    EXPECT_TRUE(host.last.sent.empty());
    // The unfinished sample does not use up its number: the next Transfer writes to 7 again.
    EXPECT_EQ(host.last.nextNumber, 7);
    // Not "holds the samples sent so far as number 7": none was sent.
    EXPECT_EQ(host.last.continueNote,
              "No sample arrived; the next Transfer starts at 7 (number 7 may hold part of a sample).");
    // The second argument is the next free number, so ContinueNote(7, 9) speaks of 7 to 8.
    EXPECT_NE(TransferTexts::ContinueNote(7, 9).find("as numbers 7 to 8."), std::string::npos);
}

TEST_F(TransferFixture, CancelDuringTheThirdOfFiveKeepsTheThirdAndTheRest) {
    MakeBus("0:5=A3000");
    AddMono(5, 3000);
    // samplesDone counts finished samples, so 2 means that the third is on its way.
    host.onProgress = [&](const TransferProgress& p) {
        if (p.samplesDone == 2 && p.packetPos >= 1) cancel.Cancel();
    };
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"s3", "s4", "s5"}));
    EXPECT_EQ(ListNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.last.sent.size(), 2u);
    EXPECT_TRUE(host.controlsEnabled);
    EXPECT_TRUE(host.pageSwitch);
    EXPECT_EQ(bus->FirstSampler()->ReceivedSamples().size(), 2u);

    // Two samples arrived from number 1 on, so the next is 3, although the list now shows s3 as
    // number 1.
    EXPECT_EQ(host.last.nextNumber, 3);
    EXPECT_EQ(host.last.continueNote, TransferTexts::ContinueNote(1, 3));

    // Transfer again: the rest continues at number 3 and the first two stay in the sampler.
    host.onProgress = nullptr;
    // The callback had to go first: three samples remain, so samplesDone would reach 2 again at s5
    // and cancel this run as well.
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed);
    EXPECT_EQ(host.last.startNumber, 3);
    EXPECT_TRUE(list.m_sampleList.empty());
    // StoredSamples shows what the sampler holds after both batches. If the second had started at
    // 1 again, s3 would have replaced s1 and fewer than five would be left.
    auto stored = bus->FirstSampler()->StoredSamples();
    ASSERT_EQ(stored.size(), 5u);
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].number, i + 1);
        EXPECT_EQ(stored[i].name, "s" + std::to_string(i + 1));
    }
    // front() on an empty list would be undefined, but GoogleTest evaluates the streamed part only
    // when the check fails, and then there is a problem to show.
    EXPECT_TRUE(bus->FirstSampler()->Problems().empty()) << bus->FirstSampler()->Problems().front();
}

TEST_F(TransferFixture, CancelWhileTheSamplerAnswersWaitEndsAtOnce) {
    MakeBus("0:5=A3000+wait=1000@1");
    AddMono(2, 3000);
    int waits = 0;
    // Far above the 1000 Waits the sampler is told to give, so the batch cannot end by giving up
    // and the cancel has to do it.
    ports->GetScsiPort()->m_maxWaits = 100000;
    // Replaces the real pause between Waits, which keeps the test quick and gives it a place to
    // count them and cancel at the fifth.
    ports->GetScsiPort()->m_waitSleep = [&](uint32_t) {
        if (++waits == 5) cancel.Cancel();
    };
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Cancelled);
    // Exactly 5: the cancel is noticed before another pause begins.
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(list.m_sampleList.size(), 2u);
    EXPECT_TRUE(host.controlsEnabled);
}

// The list renumbers itself as finished entries leave, so after s1 has gone s2 is shown as 1.
// Taking the number from the current row would send each sample as number 1, over the one before.
// The numbers must come from the start of the batch.
TEST_F(TransferFixture, EachSampleGoesUnderTheNumberTheListShowedAtTheStart) {
    MakeBus("0:5=A3000");
    AddMono(5);
    Run();
    auto stored = bus->FirstSampler()->StoredSamples();
    ASSERT_EQ(stored.size(), 5u); // none replaced another
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].number, i + 1);
        EXPECT_EQ(stored[i].name, std::string("s").append(std::to_string(i + 1)));
    }
}

// THE SAFETY RULE: no SMDI message unless the last search or verification identified a sampler here.
TEST_F(TransferFixture, NoBatchWithoutASearch) {
    MakeBus("0:0=disk,0:5=A3000", false);
    ports->CreateScsiPort()->m_target = 0; // pointed at the disk by hand
    AddMono(2);
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Refused);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], ConversationTexts::NoSamplerIdentified());
    EXPECT_EQ(host.last.error, SamplerError::NoSampler);
    EXPECT_EQ(host.last.advice, SamplerAdvice::SearchAgain);
    EXPECT_EQ(DiskWrites(), 0u);
    EXPECT_TRUE(bus->FirstSampler()->MessagesReceived().empty());
    EXPECT_EQ(list.m_sampleList.size(), 2u);
    EXPECT_TRUE(host.controlsEnabled);
    EXPECT_TRUE(host.pageSwitch);
}

TEST_F(TransferFixture, NoBatchAfterASearchThatFoundNothing) {
    MakeBus("0:0=disk,0:5=A3000");
    // The sampler is switched off; the next search finds only the disk.
    std::string error;
    // A second bus takes the place of the first. The search is made from the port holder, so it is
    // rebuilt after the holder, and the batch after both.
    auto diskOnly = CEmulatedBus::Create("0:0=disk", error);
    ports = std::make_unique<EmulatedPortHolder>(diskOnly);
    search = std::make_unique<CSamplerSearch>(*ports, store, prefs);
    // The search's pauses are replaced by nothing, so the test does not wait.
    search->m_sleep = [](int) {};
    MakeBatch();
    EXPECT_EQ(search->OnSearch(false).model, 0);
    AddMono(1);
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Refused);
    // Read from diskOnly directly, because the fixture's bus still points to the first bus.
    EXPECT_TRUE(diskOnly->Disks().front()->Writes().empty());
}

TEST_F(TransferFixture, AVanishedSamplerMustBeFoundAgainBeforeTheNextBatch) {
    MakeBus("0:0=disk,0:5=A3000+vanish@1");
    AddMono(2, 3000);
    Run();
    ASSERT_EQ(host.last.outcome, BatchOutcome::Failed);
    host.messages.clear();
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Refused);
    EXPECT_EQ(host.messages.front(), ConversationTexts::NoSamplerIdentified());
    EXPECT_EQ(DiskWrites(), 0u);
}

TEST_F(TransferFixture, InvalidOrEmptyListsDoNotStart) {
    MakeBus("0:5=A3000");
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Refused);
    EXPECT_EQ(host.messages.back(), TransferTexts::NothingToSend());
    EXPECT_EQ(host.last.error, SamplerError::NothingToSend);
    EXPECT_EQ(host.last.advice, SamplerAdvice::FixList);
    WavFile f;
    f.words = kestrova::test::Sine(300, 44100, 100);
    f.rate = 96000;
    AddWav("fast.wav", f);
    Run();
    EXPECT_EQ(host.messages.back(), TransferTexts::InvalidEntries());
    EXPECT_EQ(host.last.error, SamplerError::InvalidEntries);
    EXPECT_EQ(host.last.advice, SamplerAdvice::FixList);
    EXPECT_TRUE(bus->FirstSampler()->MessagesReceived().empty());
}

} // namespace
