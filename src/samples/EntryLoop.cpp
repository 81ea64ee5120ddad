#include "samples/EntryLoop.h"

#include "samples/SampleEntry.h"
#include "samples/SampleLoop.h"

uint32_t AudioFrames(const SampleEntry& entry) {
    if (entry.m_nChannels == 0) return 0;
    const uint32_t words =
        entry.m_nDataWords >= entry.m_nPadWords ? entry.m_nDataWords - entry.m_nPadWords : 0;
    return words / entry.m_nChannels;
}

uint8_t SamplerLoopControl(const SampleEntry& entry) {
    return entry.m_nLoopMode == 1 ? 1 : 0;
}

void SetEntryLoop(SampleEntry& entry, uint8_t mode, uint32_t start, uint32_t end, uint32_t fileType) {
    if (mode != 0 && mode != 1) {
        if (fileType == kLoopTypeForward) fileType = mode;
        mode = 0;
    }
    entry.m_nDataWords -= entry.m_nDataWords >= entry.m_nPadWords ? entry.m_nPadWords : entry.m_nDataWords;
    entry.m_nPadWords = 0;
    entry.m_nFrames = entry.m_nChannels ? entry.m_nDataWords / entry.m_nChannels : 0;
    entry.m_nLoopMode = mode;
    entry.m_nLoopStart = start;
    entry.m_nLoopEnd = end;
    entry.m_nFileLoopEnd = 0;
    entry.m_nFileLoopType = 0;
    if (entry.m_nLoopStart == 0 && entry.m_nLoopEnd == 0 && entry.m_nLoopMode == 0) entry.m_nLoopMode = 1;
    if (entry.m_nLoopMode == 1) {
        entry.m_nLoopStart = 0;
        entry.m_nLoopEnd = entry.m_nFrames;
    } else {
        entry.m_nFileLoopType = fileType;
        // A loop that runs past the end ends at the last frame, never on the zero tail; the list says so.
        // One past the last frame is the common way of writing a loop to the end: no word for it.
        LoopPoints loop{entry.m_nLoopStart, entry.m_nLoopEnd};
        if (ClampLoopEnd(loop, entry.m_nFrames)) {
            if (entry.m_nLoopEnd > entry.m_nFrames) entry.m_nFileLoopEnd = entry.m_nLoopEnd;
            entry.m_nLoopEnd = loop.end;
        }
    }
    // A forward loop over every frame plays no frame the sampler would lose: no zero tail.
    if (entry.m_nLoopMode == 0 && entry.m_nLoopStart == 0 && entry.m_nFrames > 0 &&
        entry.m_nLoopEnd == entry.m_nFrames - 1)
        return;
    entry.m_nPadWords = static_cast<uint8_t>(4 * entry.m_nChannels);
    entry.m_nDataWords += entry.m_nPadWords;
    entry.m_nFrames = entry.m_nChannels ? entry.m_nDataWords / entry.m_nChannels : 0;
}
