// Another program that holds the sampler's lock: no search, verification or batch talks to it.
#include <gtest/gtest.h>

#include "TransferFixture.h"
#include "transfer/TransferTexts.h"

namespace {

TEST_F(TransferFixture, ASearchTellsThatAnotherProgramHoldsTheSampler) {
    MakeBus("0:0=disk,0:5=A3000+inuse", false);
    SearchOutcome found = search->OnSearch(false);
    EXPECT_EQ(found.model, 0);
    EXPECT_NE(found.inUse.find("emulated 0:5:0 is in use by another program"), std::string::npos)
        << found.inUse;
    EXPECT_EQ(search->InUseError(), found.inUse);
    EXPECT_FALSE(search->IsSamplerIdentified(*ports->GetScsiPort()));
    EXPECT_TRUE(bus->FirstSampler()->MessagesReceived().empty()); // not even questioned
    EXPECT_TRUE(bus->FirstSampler()->Commands().empty());
}

TEST_F(TransferFixture, ABatchStartsNotWhileAnotherProgramHoldsTheSampler) {
    MakeBus("0:5=A3000");
    AddMono(2);
    const size_t before = bus->FirstSampler()->MessagesReceived().size();
    SamplerConfig config = bus->FirstSampler()->Config();
    config.inUse = true; // another program took the sampler after the search
    bus->FirstSampler()->SetConfig(config);
    Run();

    EXPECT_EQ(host.last.outcome, BatchOutcome::Refused);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Another program is talking to the sampler, so nothing was sent: ", 0),
              0u)
        << host.messages[0];
    EXPECT_EQ(bus->FirstSampler()->MessagesReceived().size(), before);
    EXPECT_TRUE(bus->FirstSampler()->StoredSamples().empty());
    EXPECT_EQ(list.m_sampleList.size(), 2u);
    EXPECT_TRUE(host.controlsEnabled);

    // Once it is free again, the same batch goes through.
    config.inUse = false;
    bus->FirstSampler()->SetConfig(config);
    host.messages.clear();
    Run();
    EXPECT_EQ(host.last.outcome, BatchOutcome::Completed) << host.last.message;
    EXPECT_EQ(bus->FirstSampler()->StoredSamples().size(), 2u);
}

} // namespace
