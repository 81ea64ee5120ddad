#include "memory/SampleNumberText.h"

#include <charconv>
#include <unordered_set>

namespace {

bool ReadNumber(const std::string& text, uint32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The sampler's numbers start at 1.
    return !text.empty() && ec == std::errc() && ptr == end && value >= 1 && value <= 0xFFFFFF;
}

} // namespace

bool ParseSampleNumbers(const std::vector<std::string>& args, std::vector<uint32_t>& numbers,
                        std::string& error) {
    numbers.clear();
    std::unordered_set<uint32_t> seen;
    for (const std::string& arg : args) {
        size_t start = 0;
        while (start <= arg.size()) {
            size_t comma = arg.find(',', start);
            const std::string item =
                arg.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            start = comma == std::string::npos ? arg.size() + 1 : comma + 1;
            uint32_t first = 0, last = 0;
            const size_t dash = item.find('-');
            const bool ok = dash == std::string::npos ? ReadNumber(item, first) && (last = first, true)
                                                      : ReadNumber(item.substr(0, dash), first) &&
                                                            ReadNumber(item.substr(dash + 1), last);
            if (!ok || last < first) {
                error = "\"" + item +
                        "\" is not a sample number or range (e.g. 3, 3-7 or 1,4,9-12; numbers from 1 to "
                        "16777215)";
                return false;
            }
            if (uint64_t(last) - first + 1 > kMaxSampleNumbers - numbers.size()) {
                error = "more than " + std::to_string(kMaxSampleNumbers) + " sample numbers were given";
                return false;
            }
            for (uint64_t n = first; n <= last; ++n)
                if (seen.insert(uint32_t(n)).second) numbers.push_back(uint32_t(n));
        }
    }
    if (numbers.empty()) {
        error = "no sample number was given";
        return false;
    }
    return true;
}
