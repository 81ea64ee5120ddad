#include "cli/CliJsonTypes.h"

#include "cli/CliIntake.h"
#include "cli/CliResult.h"
#include "samples/NoteNames.h"
#include "samples/SampleEntry.h"

CliJson LoopJson(int control, uint32_t start, uint32_t end) {
    // Loop control 1 (and the A3000's 0x7F) is "no loop".
    if (control == 1 || control == 0x7F) return nullptr;
    return {{"mode", control == 0 ? std::string("forward") : "control " + std::to_string(control)},
            {"start", start},
            {"end", end}};
}

CliJson SampleRowJson(const SampleEntry& e, const CliJson& converted) {
    const std::string reason = InvalidReason(e);
    return {{"number", e.m_nNumber},
            {"name", e.m_strName},
            {"path", e.m_strPath},
            {"root_key", e.m_nRootKey},
            {"note", e.m_strRootName.empty() ? NoteName(e.m_nRootKey) : e.m_strRootName},
            {"fine_cents", e.m_dFineCents},
            {"fine_steps", e.m_nFineSteps},
            {"rate", e.m_nSampleRate},
            {"channels", e.m_nChannels},
            {"bits", e.m_nBitsPerSample},
            {"loop", LoopJson(e.m_nLoopMode, e.m_nLoopStart, e.m_nLoopEnd)},
            {"valid", e.m_bValid == 1},
            {"invalid_reason", reason.empty() ? CliJson(nullptr) : CliJson(reason)},
            {"seconds", e.m_dSeconds},
            {"kbytes", e.m_dKBytes},
            {"frames", e.m_nFrames},
            {"low_key", e.m_nLowKey},
            {"high_key", e.m_nHighKey},
            {"converted", converted}};
}

CliJson MemoryEntryJson(const SmdiSampleHeader& h) {
    return {{"number", h.number},       {"name", h.name},
            {"bits", h.bits},           {"channels", h.channels},
            {"rate", h.Rate()},         {"period", h.periodNs},
            {"frames", h.length},       {"loop", LoopJson(h.loopControl, h.loopStart, h.loopEnd)},
            {"root_key", h.rootKey},    {"note", NoteName(h.rootKey)},
            {"fine_cents", h.fineCents}};
}

CliJson ProblemJson(const CliProblem& p) {
    CliJson out = {{"path", p.path.empty() ? CliJson(nullptr) : CliJson(p.path)},
                   {"code", p.code},
                   {"message", p.message}};
    if (p.number > 0) out["number"] = p.number;
    return out;
}
