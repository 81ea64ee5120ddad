#include "cli/CliMidiSend.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "cli/CliCancel.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "cli/CliPlatform.h"
#include "cli/CliSession.h"
#include "cli/CliVerbosity.h"
#include "midi/SdsMessages.h"
#include "midilink/SdsBatch.h"

namespace {

constexpr int kMaxLineNumber = 16383;

// The audio as the list holds it, or why not (in the CLI's words: its options named).
const char* const kNotMono =
    "SDS carries one channel: mix it down first (--mixdown mono) or send it over SCSI";

std::string ReadWords(const SampleEntry& e, SdsSample& out) {
    switch (SdsSampleFromEntry(e, out)) {
    case SdsEntryRead::Read:
        break;
    case SdsEntryRead::NotMono:
        return kNotMono;
    case SdsEntryRead::CannotOpen:
        return "cannot open " + e.SendPath();
    case SdsEntryRead::Changed:
        return "the file changed since it was read";
    case SdsEntryRead::TooLong:
        return "longer than SDS can describe (2097151 words, about 47 s at 44.1 kHz)";
    }
    return {};
}

std::string Duration(double seconds) {
    const long s = std::lround(seconds);
    char text[32];
    if (s >= 60)
        std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld s", s);
    return text;
}

} // namespace

CliResult SendOverSds(CliSession& session, const CliMidiOptions& midi, std::list<SampleEntry>& list,
                      int startAt, bool json, CliDocument& result) {
    std::ostream& out = json ? std::cerr : std::cout;
    const int first = startAt > 0 ? startAt : 1;
    if (first - 1 + int(list.size()) - 1 > kMaxLineNumber)
        return CliUsage("SDS numbers samples 0 to 16383 (panel 1 to 16384): the list does not fit from " +
                        std::to_string(first));
    result["transport"] = "sds";
    // An entry SDS cannot carry refuses the batch before anything goes, not halfway through it.
    for (const auto& e : list)
        if (e.m_nChannels != 1)
            return CliFailure(CliOutcome::Failed, "not-done", PrintableText(e.m_strPath) + ": " + kNotMono,
                              "try-again");
    CliMidiLink cable;
    std::string error;
    if (!OpenMidiLink(session.EmulatedBus(), midi, cable, error))
        return CliFailure(CliOutcome::Failed, "no-sampler", error, "check-setup");
    result["port"] = MidiPortJson(cable.info);
    result["sampler"] = MidiSamplerJson(cable.identity);
    out << "Sampler on MIDI port " << PrintableText(cable.info.id) << ": "
        << PrintableText(cable.identity.message) << "\n";
    uint64_t totalWords = 0;
    for (const auto& e : list)
        totalWords += uint64_t(e.m_nFrames) * e.m_nChannels;
    // At MIDI speed, handshakes or not; open loop adds its pauses.
    const double seconds = sds::TransferSeconds(totalWords, 16, 0);
    result["estimated_seconds"] = std::lround(seconds);
    out << "About " << Duration(seconds) << " at MIDI speed (31250 baud) for " << list.size()
        << " sample(s); without answers from the sampler (open loop) about "
        << Duration(sds::TransferSeconds(totalWords, 16, 20)) << "\n";

    ArmCliCancel();
    CancelToken& cancel = CliCancelToken();
    const bool bar = !CliQuiet() && CliIsTerminal(stderr);
    nlohmann::json sent = nlohmann::json::array();
    std::string stopped;
    bool cancelled = false;
    bool unconfirmed = false;
    int number = first;
    while (!list.empty()) {
        const SampleEntry e = list.front();
        SdsSample sample;
        sample.number = uint16_t(number - 1);
        if (const std::string why = ReadWords(e, sample); !why.empty()) {
            stopped = PrintableText(e.m_strPath) + ": " + why;
            break;
        }
        const SdsResult r = SendSds(*cable.link, sample, cancel, [&](uint64_t done, uint64_t total) {
            if (bar)
                std::fprintf(stderr, "\rSDS %d: %3d%%, %s left   ", number,
                             int(100 * done / (total ? total : 1)),
                             Duration(sds::TransferSeconds(total - done, 16, 0)).c_str());
        });
        if (bar) std::fprintf(stderr, "\n");
        if (r.outcome == SdsOutcome::Cancelled) {
            cancelled = true;
            break;
        }
        if (r.outcome != SdsOutcome::Completed) {
            stopped = PrintableText(e.m_strPath) + ": " + r.message;
            break;
        }
        unconfirmed = unconfirmed || !r.handshake;
        sent.push_back({{"number", number},
                        {"line_number", number - 1},
                        {"name", e.m_strName},
                        {"path", e.m_strPath},
                        {"handshake", r.handshake},
                        {"packets", r.packets},
                        {"resent", r.resent}});
        out << "  sent as " << number << " by SDS: " << PrintableText(e.m_strName) << " ("
            << (r.handshake ? "every packet acknowledged" : "open loop, not confirmed") << ")\n";
        list.pop_front();
        ++number;
    }
    for (const auto& note : cable.link->TakeNotes())
        out << "  note: " << PrintableText(note) << "\n";
    std::string dumpError;
    const bool dumped =
        session.WriteDump(dumpError) && session.KeepMemory(dumpError) != CliSession::Kept::Failed;
    result["sent"] = sent;
    // The caller puts the entries left as sample rows into "remaining".
    if (!list.empty() && !sent.empty()) result["continue_at"] = number;
    if (cancelled)
        return CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled: the sampler was sent SDS Cancel",
                          "run-again");
    if (!stopped.empty())
        return CliFailure(sent.empty() ? CliOutcome::Failed : CliOutcome::Partial, "not-done", stopped,
                          "try-again");
    if (!dumped) return CliFailure(CliOutcome::Failed, "memory-folder", dumpError, "try-again");
    CliResult done;
    if (unconfirmed)
        done.message = "sent in open loop: the sampler did not answer, so nothing confirms arrival";
    return done;
}
