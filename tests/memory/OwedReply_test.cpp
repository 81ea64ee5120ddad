// A list cancelled while the sampler answered Wait leaves its reply owed; the next operation drops it
// before Master Identify, and must end cleanly when that drop is cancelled or runs out of Waits too.
#include "MemoryFixture.h"
#include "memory/SamplerMemoryList.h"
#include "smdi/SmdiCodes.h"

namespace {

class OwedReplyTest : public MemoryFixture {
  protected:
    // One sample held; every Sample Header Request answered after `waits` Waits, which pass at once.
    // A first list is cancelled at its second Wait, so a reply stays owed.
    void OweAReply(uint32_t waits) {
        MakeBus("A3000");
        AddMono(1);
        SendAll();
        SetFaults("+wait=" + std::to_string(waits) + "@headerrequest");
        Port().m_waitSleep = [this](uint32_t) {
            if (++m_waits == m_cancelAt) cancel.Cancel();
        };
        cancel.Reset();
        m_waits = 0;
        m_cancelAt = 2;
        const MemoryListResult first = ListSamplerMemory(Port(), *search, {}, cancel);
        ASSERT_EQ(first.result.outcome, SamplerOutcome::Cancelled);
        ASSERT_TRUE(Sampler().ReplyWaiting());
        m_waits = 0;
    }
    size_t Refusals() const {
        size_t n = 0;
        for (const std::string& p : bus->FirstSampler()->Problems())
            n += p.find("SEND while a reply is waiting") != std::string::npos;
        return n;
    }

    int m_waits = 0;
    int m_cancelAt = 0;
};

TEST_F(OwedReplyTest, TheNextListEndsAsTheDropOfTheOwedReplyEnds) {
    struct Case {
        const char* what;
        uint32_t waits;    // per Sample Header Request
        int cancelAt;      // Wait of the second list that Cancel comes at (0: none)
        uint32_t maxWaits; // of the port
        SamplerOutcome outcome;
        uint32_t code;
    };
    const Case cases[] = {
        {"cancelled during the drop", 1000, 1, 30, SamplerOutcome::Cancelled, 0},
        {"the drop runs out of Waits", 1000, 0, 3, SamplerOutcome::Failed, SMDI_WAIT_TIMEOUT},
        {"the owed reply comes, then the list", 5, 0, 30, SamplerOutcome::Completed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OweAReply(c.waits);
        cancel.Reset();
        m_cancelAt = c.cancelAt;
        Port().m_maxWaits = c.maxWaits;
        const MemoryListResult second = ListSamplerMemory(Port(), *search, {}, cancel);
        EXPECT_EQ(second.result.outcome, c.outcome) << second.result.message;
        EXPECT_EQ(second.result.code, c.code);
        // The sampler answered all along: it is still the one found.
        EXPECT_TRUE(search->IsSamplerIdentified(Port()));
        // Only the first Master Identify met the owed reply; no second one was refused.
        EXPECT_EQ(Refusals(), 1u);
        EXPECT_EQ(second.samples.size(), c.outcome == SamplerOutcome::Completed ? 1u : 0u);
    }
}

} // namespace
