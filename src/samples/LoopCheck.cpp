#include "samples/LoopCheck.h"

#include "samples/EntryLoop.h"
#include "samples/SampleEntry.h"

bool LoopDoesNotFit(const SampleEntry& e) {
    if (e.m_nLoopMode == 1) return false;
    return e.m_nLoopStart > e.m_nLoopEnd || e.m_nLoopEnd >= AudioFrames(e);
}

std::string LoopProblem(const SampleEntry& e) {
    if (!LoopDoesNotFit(e)) return "";
    const std::string loop = "loop " + std::to_string(e.m_nLoopStart) + " to " + std::to_string(e.m_nLoopEnd);
    if (e.m_nLoopStart > e.m_nLoopEnd) return loop + " starts after its end";
    return loop + " does not fit the sample of " + std::to_string(AudioFrames(e)) + " frames";
}

std::string LoopTypeNote(const SampleEntry& e) {
    if (e.m_nLoopMode == 1 || e.m_nFileLoopType == 0) return "";
    switch (e.m_nFileLoopType) {
    case 1:
        return "ping-pong loop sent as a forward loop";
    case 2:
        return "backward loop sent as a forward loop";
    default:
        return "loop of type " + std::to_string(e.m_nFileLoopType) + " sent as a forward loop";
    }
}

std::string LoopClampNote(const SampleEntry& e) {
    // A stored file end of 0 means the loop was not moved.
    if (e.m_nFileLoopEnd == 0 || e.m_nLoopMode == 1) return "";
    const std::string start = std::to_string(e.m_nLoopStart);
    return "loop " + start + " to " + std::to_string(e.m_nFileLoopEnd) +
           " ran past the end of the sample of " + std::to_string(AudioFrames(e)) +
           " frames; it ends at the end (" + start + " to " + std::to_string(e.m_nLoopEnd) + ")";
}
