#include "samples/EntryReason.h"

#include <cstdio>

#include "samples/CWaveFile.h"
#include "samples/SampleEntry.h"

namespace {

std::string TagText(const CWaveFile& wave) {
    char tag[48];
    std::snprintf(tag, sizeof tag, "format tag 0x%04X, not PCM", unsigned(wave.FormatTag()));
    return tag;
}

// The entry keeps only the low byte of the channel count, so 256 or 258 channels would pass there for
// 0 or 2: the rules are read from the file itself.
std::string RulesProblem(const std::string& path, bool conversionOn) {
    CWaveFile wave;
    if (wave.ReadHeaders(path) != 0) return "the file cannot be read as a WAV file";
    std::string why;
    auto add = [&why](const std::string& part) { why += (why.empty() ? "" : ", ") + part; };
    if (!wave.IsPcm())
        add(TagText(wave) + (conversionOn ? "" : " (turn on conversion, or convert it to PCM)"));
    if (wave.BitsPerSample() != 16) add(std::to_string(wave.BitsPerSample()) + " bits (16 needed)");
    if (wave.Channels() == 0 || wave.Channels() > 2)
        add(std::to_string(wave.Channels()) + " channels (1 or 2 needed)");
    if (wave.SampleRate() < 2000 || wave.SampleRate() > 48001)
        add(std::to_string(wave.SampleRate()) + " Hz (2000 to 48001 needed)");
    return why.empty() ? "the file changed while it was read; try again" : why;
}

} // namespace

std::string FormatRulesProblem(const std::string& path) {
    return RulesProblem(path, false);
}

std::string InvalidReasonAtIntake(const std::string& path, const std::string& whyNotConverted,
                                  bool unreadable) {
    if (whyNotConverted.empty()) return FormatRulesProblem(path);
    // A file the converter cannot read is judged by its own header, and the converter's words follow;
    // one it could read but not send (six channels and no mix-down) has that reason alone: with
    // conversion on, 24 bits or 96 kHz are no reason in themselves.
    if (unreadable) return RulesProblem(path, true) + "; the converter says it " + whyNotConverted;
    return whyNotConverted;
}

std::string EntryInvalidReason(const SampleEntry& entry) {
    if (entry.m_bValid == 1) return "";
    if (!entry.m_strInvalidReason.empty()) return entry.m_strInvalidReason;
    return FormatRulesProblem(entry.m_strPath);
}
