#include "instrument/SfzOverwrite.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "base/Utf8Path.h"
#include "instrument/SfzParser.h"

namespace {

// The opcodes SfzWriter writes for each entry, and `key`, which it writes as the three it sets.
const std::set<std::string>& WrittenOpcodes() {
    static const std::set<std::string> written = {
        "sample", "region_label", "pitch_keycenter", "tune",       "lokey",   "hikey",
        "key",    "loop_mode",    "loop_type",       "loop_start", "loop_end"};
    return written;
}

constexpr size_t kMostBytes = 16u << 20; // far more than any hand-written instrument

std::string ReadSome(const std::string& path) {
    UniqueFile file(OpenUtf8File(path, "rb"));
    if (!file) return {};
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while (text.size() < kMostBytes && (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, got);
    return text;
}

std::string Trimmed(const std::string& line) {
    const size_t begin = line.find_first_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : line.substr(begin);
}

} // namespace

SfzOverwrite CheckSfzOverwrite(const std::string& path) {
    SfzOverwrite check;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) return check;
    check.exists = true;
    const std::string text = ReadSome(path);
    std::istringstream lines(text);
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
        const std::string t = Trimmed(line);
        if (first) check.writtenByKestrova = t.rfind("// Kestrova instrument:", 0) == 0;
        first = false;
        if (t.rfind("#define", 0) == 0) ++check.defineLines;
        const size_t comment = t.find("//");
        const bool ours =
            t.rfind("// kestrova:", 0) == 0 || (check.writtenByKestrova && t.rfind("// ", 0) == 0);
        if ((comment != std::string::npos || t.find("/*") != std::string::npos) && !ours)
            ++check.commentLines;
        for (size_t at = t.find('<'); at != std::string::npos && at < comment; at = t.find('<', at + 1)) {
            const size_t end = t.find('>', at);
            if (end == std::string::npos || end > comment) break;
            const std::string header = t.substr(at, end - at + 1);
            if (header != "<region>") check.headers.insert(header);
        }
    }
    const SfzDocument document = ParseSfzText(text, Utf8FromPath(PathFromUtf8(path).filename()),
                                              Utf8FromPath(PathFromUtf8(path).parent_path()));
    check.regions = int(document.m_regions.size());
    for (const SfzRegion& region : document.m_regions)
        for (const auto& [opcode, value] : region.m_opcodes)
            if (!WrittenOpcodes().count(opcode)) check.opcodes.insert(opcode);
    return check;
}
