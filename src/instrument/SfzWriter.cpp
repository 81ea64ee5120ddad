#include "instrument/SfzWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "instrument/AtomicTextFile.h"
#include "samples/EntryLoop.h"
#include "base/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

std::string ForwardSlashes(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

// A sample path as the SFZ file names it, with '/': relative to its folder when the sample lies near it
// (below it, or at most two folders up), so that the instrument's folder can move as a whole; a sample
// further away (the cache of converted files) by its full path.
std::string SamplePath(const std::string& sample, const fs::path& folder) {
    std::error_code ec;
    const fs::path file = fs::absolute(PathFromUtf8(sample), ec).lexically_normal();
    if (!ec && !folder.empty() && file.root_name() == folder.root_name()) {
        const fs::path relative = file.lexically_relative(folder);
        const auto up = std::count(relative.begin(), relative.end(), fs::path(".."));
        if (!relative.empty() && up <= 2) return ForwardSlashes(Utf8FromPath(relative));
    }
    return ForwardSlashes(Utf8FromPath(file));
}

// Cents with at most two decimals and no trailing zeros: "-12", "12.5", "0".
std::string Cents(double cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(cents * 100.0) / 100.0);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

// A comment value in double quotes, as the reader takes it back.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out + "\"";
}

} // namespace

std::string SfzText(const std::list<SampleEntry>& entries, const std::string& sfzPath,
                    const std::string& comment) {
    std::error_code ec;
    const fs::path folder = fs::absolute(PathFromUtf8(sfzPath), ec).lexically_normal().parent_path();
    std::ostringstream out;
    out << "// Kestrova instrument: one region per sample, in the order of the list.\n";
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);)
        out << "// " << line << "\n";
    for (const SampleEntry& e : entries) {
        out << "\n<region>\n";
        if (e.IsConverted()) out << "// kestrova: source=" << Quoted(e.m_strPath) << "\n";
        out << "sample=" << SamplePath(e.SendPath(), folder) << "\n";
        out << "region_label=" << e.m_strName << "\n";
        out << "pitch_keycenter=" << e.m_nRootKey << "\n";
        out << "tune=" << Cents(e.m_dFineCents) << "\n";
        out << "lokey=" << e.m_nLowKey << "\nhikey=" << e.m_nHighKey << "\n";
        if (e.m_nLoopMode == 1) {
            out << "loop_mode=no_loop\n";
        } else {
            out << "loop_mode=loop_continuous\n";
            if (e.m_nLoopMode == 2) out << "loop_type=backward\n";
            // The list counts the loop's end as the first frame after it; SFZ names its last frame.
            out << "loop_start=" << e.m_nLoopStart << "\nloop_end=" << (e.m_nLoopEnd ? e.m_nLoopEnd - 1 : 0)
                << "\n";
        }
    }
    return out.str();
}

bool SaveSfz(const std::list<SampleEntry>& entries, const std::string& sfzPath, std::string& error,
             const std::string& comment) {
    return WriteFileAtomically(sfzPath, SfzText(entries, sfzPath, comment), error);
}
