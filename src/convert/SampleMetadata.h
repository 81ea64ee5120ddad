#pragma once

#include <cstdint>

// Root key, fine tune and the first loop, as a RIFF smpl chunk holds them.
struct SampleMetadata {
    bool m_bPresent = false; // false: the source had none, and the converted file gets no smpl chunk
    uint32_t m_nUnityNote = 60;
    uint32_t m_nPitchFraction = 0; // fraction of a semitone above the unity note, in 1/2^32
    bool m_bLoop = false;
    uint32_t m_nLoopType = 0; // smpl loop type: 0 forward, 1 alternating, 2 backward
    uint32_t m_nLoopStart = 0;
    uint32_t m_nLoopEnd = 0;
};
