// The terminal progress bar of kestrova-cli send: what its last line says must match what arrived.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "TransferFixture.h"
#include "cli/CliTransferHost.h"

namespace {

// The CLI's observer, with Cancel pressed once enough samples have arrived.
class CancellingHost : public CliTransferHost {
  public:
    CancellingHost(std::FILE* out, CSampleList& list, CancelToken& cancel, int after)
        : CliTransferHost(out, true, list), m_cancel(cancel), m_after(after) {}
    void OnSampleSent(const SentSample& sample) override {
        CliTransferHost::OnSampleSent(sample);
        if (++m_sent == m_after) m_cancel.Cancel();
    }

  private:
    CancelToken& m_cancel;
    int m_after;
    int m_sent = 0;
};

struct BarCase {
    const char* label;
    const char* sampler;
    int cancelAfter;      // 0: no Cancel; else Cancel is pressed once this many samples have arrived
    const char* lastLine; // the start of the line left on the terminal
};

const BarCase kCases[] = {
    {"completed", "0:5=A3000+packetlen=256", 0, "[####################] 100% sample 2/2 packet 6/6 s2 done"},
    // Cancel between the samples sends nothing of the second one.
    {"cancelled_after_first", "0:5=A3000+packetlen=256", 1,
     "[##########..........]  50% sample 1/2 packet 6/6 s1 cancelled"},
    {"failed_in_first", "0:5=A3000+packetlen=256+nak@2", 0,
     "[....................]   0% sample 1/2 packet 3/6 s1 stopped"},
    {"failed_at_second_header", "0:5=A3000+packetlen=256+nak@sampleheader", 0, ""}, // nothing was drawn
};

class CliBarTest : public TransferFixture, public ::testing::WithParamInterface<BarCase> {
  protected:
    std::FILE* out = std::tmpfile();
    ~CliBarTest() override { std::fclose(out); }
    std::string Printed() {
        std::fflush(out);
        std::rewind(out);
        std::string text;
        char buffer[512];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, out)) > 0)
            text.append(buffer, got);
        return text;
    }
    // What is left on the terminal's last line after the carriage returns.
    static std::string LastLine(const std::string& text) {
        std::string body = text;
        while (!body.empty() && body.back() == '\n')
            body.pop_back();
        return body.substr(body.find_last_of("\r\n") + 1);
    }
};

TEST_P(CliBarTest, LastLineSaysWhatArrived) {
    const BarCase& c = GetParam();
    MakeBus(c.sampler);
    AddMono(2, 700); // 1404 words: six packets of 240 bytes
    CancellingHost cli(out, list, cancel, c.cancelAfter);
    const BatchResult result = batch->Run(cli, cancel);
    std::string text = Printed();
    if (c.lastLine[0] == '\0') {
        EXPECT_EQ(text, "");
        return;
    }
    std::string last = LastLine(text);
    EXPECT_EQ(last.substr(0, std::string(c.lastLine).size()), c.lastLine) << last;
    EXPECT_EQ(last.size(), 77u); // fits an 80-column terminal
    // No bar on the way claims more than the last one says arrived.
    auto percent = [](const std::string& line) { return std::atoi(line.substr(line.find(']') + 1).c_str()); };
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line, '\r');) {
        if (line.find('%') != std::string::npos && result.outcome != BatchOutcome::Completed) {
            EXPECT_LE(percent(line), percent(last)) << line;
        }
    }
    EXPECT_EQ(text.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Ends, CliBarTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CliBarTest, SaysTheSamplerIsBusyWhileItAnswersWait) {
    MakeBus("0:5=A3000+packetlen=256+wait=2@1");
    AddMono(1, 700);
    CliTransferHost cli(out, true, list);
    batch->Run(cli, cancel);
    std::string text = Printed();
    EXPECT_NE(text.find("packet 1/6 s1 busy (Wait)"), std::string::npos) << text;
    EXPECT_NE(LastLine(text).find("done"), std::string::npos) << text;
}

// Before any bar is drawn (Master Identify) the terminal gets a line, not silence.
TEST_F(CliBarTest, SaysTheSamplerIsBusyBeforeTheFirstBar) {
    MakeBus("0:5=A3000+packetlen=256+wait=2@identify");
    AddMono(1, 700);
    CliTransferHost cli(out, true, list);
    batch->Run(cli, cancel);
    std::string text = Printed();
    EXPECT_EQ(text.rfind("The sampler is busy (it answered Wait)", 0), 0u) << text;
    EXPECT_NE(LastLine(text).find("done"), std::string::npos) << text;
}

} // namespace
