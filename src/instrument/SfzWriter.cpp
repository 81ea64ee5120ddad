#include "instrument/SfzWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "base/Utf8Path.h"
#include "instrument/AtomicTextFile.h"
#include "samples/EntryLoop.h"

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

// Text that an SFZ value cannot hold as it is: it would end the value early (" b=", "//", "<") or lose its
// spaces at the ends.
bool NeedsComment(const std::string& text) {
    if (text.empty()) return false;
    if (text.front() == ' ' || text.back() == ' ') return true;
    if (text.find("//") != std::string::npos || text.find("/*") != std::string::npos) return true;
    if (text.find_first_of("<\r\n") != std::string::npos) return true;
    for (size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
        size_t start = eq;
        while (start > 0 &&
               (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
            --start;
        if (start < eq && start > 0 && std::isspace(static_cast<unsigned char>(text[start - 1]))) return true;
    }
    return false;
}

// A label other players can read: what would end it early becomes '_' (the comment keeps it whole).
std::string SafeLabel(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const bool comment =
            text[i] == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*');
        if (text[i] == '<' || text[i] == '>' || text[i] == '=' || text[i] == '\r' || text[i] == '\n' ||
            comment)
            text[i] = '_';
    }
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "_" : text.substr(begin, end - begin + 1);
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
        const std::string sample = SamplePath(e.SendPath(), folder);
        // What other players cannot read back as it is goes into the comment as well, whole.
        std::string facts;
        if (e.IsConverted()) facts += " source=" + Quoted(e.m_strPath);
        if (NeedsComment(sample)) facts += " sample=" + Quoted(sample);
        if (NeedsComment(e.m_strName)) facts += " name=" + Quoted(e.m_strName);
        if (!facts.empty()) out << "// kestrova:" << facts << "\n";
        out << "sample=" << sample << "\n";
        out << "region_label=" << (NeedsComment(e.m_strName) ? SafeLabel(e.m_strName) : e.m_strName) << "\n";
        out << "pitch_keycenter=" << e.m_nRootKey << "\n";
        out << "tune=" << Cents(e.m_dFineCents) << "\n";
        out << "lokey=" << e.m_nLowKey << "\nhikey=" << e.m_nHighKey << "\n";
        if (e.m_nLoopMode == 1) {
            out << "loop_mode=no_loop\n";
        } else {
            out << "loop_mode=loop_continuous\n";
            if (e.m_nFileLoopType == kLoopTypeBackward) out << "loop_type=backward\n";
            // The list and SFZ alike name the loop's last frame.
            out << "loop_start=" << e.m_nLoopStart << "\nloop_end=" << e.m_nLoopEnd << "\n";
        }
    }
    return out.str();
}

bool SaveSfz(const std::list<SampleEntry>& entries, const std::string& sfzPath, std::string& error,
             const std::string& comment) {
    return WriteFileAtomically(sfzPath, SfzText(entries, sfzPath, comment), error);
}
