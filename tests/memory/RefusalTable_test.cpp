// Every refusal the emulated sampler can give, through the batch and through each memory operation: one
// category and one advice each, from the one table of results.
#include <gtest/gtest.h>

#include <set>

#include "MemoryFixture.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "memory/SamplerMemoryList.h"

namespace {

enum class Op { Batch, List, Receive, Delete, Rename };

// Each operation, and where it meets the fault first.
const struct {
    Op op;
    const char* name;
    const char* where;
} kOps[] = {
    {Op::Batch, "batch", "sampleheader"},      {Op::List, "list", "headerrequest"},
    {Op::Receive, "receive", "headerrequest"}, {Op::Delete, "delete", "delete"},
    {Op::Rename, "rename", "rename"},
};

struct Refusal {
    const char* label;
    const char* fault; // "+FAULT@" and the operation's place follow
    const char* says;  // part of every message but the list's end
    // The category for the batch, list, receive, delete and rename.
    SamplerError error[5];
};

using E = SamplerError;

const Refusal kRefusals[] = {
    // "Not appropriate now" is bulk protection only where the request writes.
    {"bulk protect",
     "reject=0002/0002",
     "message not appropriate now",
     {E::BulkProtect, E::Rejected, E::Rejected, E::BulkProtect, E::BulkProtect}},
    {"no memory",
     "reject=0020/0004",
     "not enough sample memory (0020/0004)",
     {E::NoMemory, E::NoMemory, E::NoMemory, E::NoMemory, E::NoMemory}},
    {"unsupported format",
     "reject=0020/0006",
     "bits per word not supported",
     {E::UnsupportedFormat, E::UnsupportedFormat, E::UnsupportedFormat, E::UnsupportedFormat,
      E::UnsupportedFormat}},
    // An empty number is that number's problem: receive and delete go on with the others, and the list
    // takes it for a gap, which here never ends.
    {"wrong number",
     "reject=0020/0002",
     "no sample at that number",
     {E::WrongNumber, E::NoEnd, E::Partial, E::Partial, E::WrongNumber}},
    {"wait past its limit",
     "wait=40",
     "kept answering Wait",
     {E::WaitGaveUp, E::WaitGaveUp, E::WaitGaveUp, E::WaitGaveUp, E::WaitGaveUp}},
    {"busy", "reject=0005/0000", "device busy (0005/0000)", {E::Busy, E::Busy, E::Busy, E::Busy, E::Busy}},
};

class RefusalTableTest : public MemoryFixture {
  protected:
    SamplerResult RunOp(Op op) {
        switch (op) {
        case Op::Batch: {
            AddMono(1);
            Run();
            SamplerResult r;
            r.error = host.last.error;
            r.advice = host.last.advice;
            r.message = host.last.message;
            return r;
        }
        case Op::List:
            return ListSamplerMemory(Port(), *search, nullptr, cancel).result;
        case Op::Receive: {
            ReceiveOptions options;
            options.folder = out.Path();
            return ReceiveSamples(Port(), *search, {1}, options, nullptr, cancel).result;
        }
        case Op::Delete:
            return DeleteSamples(Port(), *search, {1}, nullptr, cancel).result;
        case Op::Rename:
            return RenameSample(Port(), *search, 1, "renamed", cancel);
        }
        return {};
    }
};

TEST_F(RefusalTableTest, EachRefusalHasOneCategoryAndOneAdviceEverywhere) {
    for (const Refusal& refusal : kRefusals) {
        for (const auto& [op, name, where] : kOps) {
            SCOPED_TRACE(std::string(refusal.label) + " / " + name);
            MakeBus("A3000");
            AddMono(1);
            SendAll();
            list.OnEraseAll();
            SetFaults(std::string("+") + refusal.fault + "@" + where);
            const SamplerResult r = RunOp(op);
            const SamplerError expected = refusal.error[int(op)];
            EXPECT_EQ(r.error, expected) << r.message;
            // The advice is the table's for that category, except that a partial receive may ask to
            // replace files (none exist here).
            EXPECT_EQ(r.advice, SamplerAdviceFor(expected)) << r.message;
            if (expected != E::NoEnd) {
                EXPECT_NE(r.message.find(refusal.says), std::string::npos) << r.message;
            }
            // Bulk protection is named only where it is the reason.
            EXPECT_EQ(r.advice == SamplerAdvice::BulkProtect, expected == E::BulkProtect);
        }
    }
}

// The table itself: every category has its name for scripts and its advice, and the refusals are the
// categories of a Message Reject.
TEST(SamplerResultTable, EveryCategoryHasANameAndTheRefusalsAreTheRejectCategories) {
    std::set<std::string> names;
    for (int i = int(E::NoSampler); i <= int(E::FileWrite); ++i) {
        const auto error = SamplerError(i);
        EXPECT_EQ(SamplerErrorInfo(error).error, error);
        EXPECT_TRUE(names.insert(SamplerErrorName(error)).second) << SamplerErrorName(error);
        EXPECT_FALSE(std::string(SamplerErrorName(error)).empty());
    }
    EXPECT_EQ(RefusalCategory(0x0002, 0x0002, SamplerRequest::Writes), E::BulkProtect);
    EXPECT_EQ(RefusalCategory(0x0002, 0x0002, SamplerRequest::InProcedure), E::Rejected);
    EXPECT_EQ(RefusalCategory(0x0002, 0x0000, SamplerRequest::SampleHeader), E::UnsupportedFormat);
    EXPECT_EQ(RefusalCategory(0x0020, 0x0005, SamplerRequest::Reads), E::NoMemory);
    EXPECT_EQ(RefusalCategory(0x0022, 0x0001, SamplerRequest::InProcedure), E::WrongNumber);
    EXPECT_EQ(RefusalCategory(0x1234, 0x5678, SamplerRequest::Writes), E::Rejected);
    for (uint16_t code : {0x0002, 0x0005, 0x0011, 0x0020, 0x0022})
        for (uint16_t sub = 0; sub < 8; ++sub)
            EXPECT_TRUE(IsRefusal(RefusalCategory(code, sub, SamplerRequest::Writes)));
}

} // namespace
