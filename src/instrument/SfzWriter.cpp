#include "instrument/SfzWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "base/Utf8Path.h"
#include "instrument/AtomicTextFile.h"
#include "instrument/KitSamples.h"
#include "instrument/SfzKestrovaComment.h"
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

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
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

// Why a sample path cannot be an SFZ value as players read it, "" when it can.
std::string WhyNoValue(const std::string& text) {
    if (text.front() == ' ' || text.back() == ' ')
        return "it begins or ends with a space, which players drop";
    if (text.find("//") != std::string::npos || text.find("/*") != std::string::npos)
        return "it holds \"//\" or \"/*\", where players read a comment";
    if (text.find('<') != std::string::npos) return "it holds '<', where players read a header";
    if (text.find_first_of("\r\n") != std::string::npos) return "it holds a line break";
    if (NeedsComment(text)) return "it holds a space and a word before '=', where players read a new opcode";
    return "";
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
                    const std::string& comment, const SfzVelocities* velocities) {
    std::error_code ec;
    const fs::path folder = fs::absolute(PathFromUtf8(sfzPath), ec).lexically_normal().parent_path();
    std::ostringstream out;
    out << "// Kestrova instrument: one region per sample, in the order of the list.\n";
    std::istringstream lines(comment);
    for (std::string line; std::getline(lines, line);)
        out << "// " << line << "\n";
    // Where samples were taken out of a bank: which bank and preset, once each.
    std::vector<std::string> origins;
    for (const SampleEntry& e : entries)
        if (!e.m_strOrigin.empty() &&
            std::find(origins.begin(), origins.end(), e.m_strOrigin) == origins.end())
            origins.push_back(e.m_strOrigin);
    for (const std::string& origin : origins)
        out << "// Taken from " << OneLine(origin) << "\n";
    size_t index = 0;
    for (const SampleEntry& e : entries) {
        const size_t at = index++;
        out << "\n<region>\n";
        const std::string sample = SamplePath(e.SendPath(), folder);
        // What other players cannot read back as it is goes into the comment as well, whole.
        std::string facts;
        // The source as the sample is named: relative to the SFZ file's folder where it lies near it.
        if (e.IsConverted()) facts += " source=" + KestrovaQuoted(SamplePath(e.m_strPath, folder));
        if (!e.m_strOrigin.empty()) facts += " from=" + KestrovaQuoted(e.m_strOrigin);
        if (NeedsComment(sample)) facts += " sample=" + KestrovaQuoted(sample);
        if (NeedsComment(e.m_strName)) facts += " name=" + KestrovaQuoted(e.m_strName);
        if (!facts.empty()) out << "// kestrova:" << facts << "\n";
        out << "sample=" << sample << "\n";
        out << "region_label=" << (NeedsComment(e.m_strName) ? SafeLabel(e.m_strName) : e.m_strName) << "\n";
        out << "pitch_keycenter=" << e.m_nRootKey << "\n";
        out << "tune=" << Cents(e.m_dFineCents) << "\n";
        out << "lokey=" << e.m_nLowKey << "\nhikey=" << e.m_nHighKey << "\n";
        if (velocities && at < velocities->size() && (*velocities)[at] != std::make_pair(0, 127))
            out << "lovel=" << (*velocities)[at].first << "\nhivel=" << (*velocities)[at].second << "\n";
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
             const std::string& comment, const SfzVelocities* velocities) {
    std::error_code ec;
    const fs::path folder = fs::absolute(PathFromUtf8(sfzPath), ec).lexically_normal().parent_path();
    for (const SampleEntry& e : entries) {
        // A sample the kit gets a copy of is named safely; any other name is written as it is, and a line
        // that would mean something else to every player (and to us) is not written.
        if (IsCacheMadeFile(e.m_strPath) || (e.IsConverted() && IsCacheMadeFile(e.SendPath()))) continue;
        const std::string sample = SamplePath(e.SendPath(), folder);
        if (const std::string why = WhyNoValue(sample); !why.empty()) {
            error = "the sample " + sample + " cannot be named in an SFZ file (";
            error += why;
            error += "); rename the file and save again";
            return false;
        }
    }
    // The samples only the cache holds go beside the kit first, so that the kit outlives the cache.
    std::list<SampleEntry> standing;
    if (!StandAloneEntries(entries, sfzPath, standing, error)) return false;
    return WriteFileAtomically(sfzPath, SfzText(standing, sfzPath, comment, velocities), error);
}
