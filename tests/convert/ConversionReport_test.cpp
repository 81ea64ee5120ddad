// The words for what a conversion changed: one sample is said as one.
#include <gtest/gtest.h>

#include "convert/ConversionReport.h"

namespace {

TEST(ConversionReportTest, CountsAgreeWithTheirNouns) {
    const struct {
        uint64_t nonFinite;
        uint64_t clipped;
        const char* first;
    } cases[] = {
        {1, 0, "1 sample is not a number (NaN or infinite) and was replaced by silence"},
        {2, 0, "2 samples are not numbers (NaN or infinite) and were replaced by silence"},
        {0, 1, "1 of 10 samples lies above full scale and was clipped"},
        {0, 3, "3 of 10 samples lie above full scale and were clipped"},
    };
    for (const auto& c : cases) {
        ConversionWarnings w;
        w.m_nNonFinite = c.nonFinite;
        w.m_nClipped = c.clipped;
        w.m_nSamples = 10;
        const std::vector<std::string> texts = WarningTexts(w);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.first);
    }
}

} // namespace
