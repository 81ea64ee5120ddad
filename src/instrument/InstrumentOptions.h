#pragma once

#include <functional>
#include <string>

#include "base/CancelToken.h"
#include "base/OperationProgress.h"

// How an instrument file is opened.
struct InstrumentOptions {
    int m_nLayer = 0;           // velocity layer where regions overlap only by velocity: 1 softest, 0 loudest
    bool m_bKeepLayers = false; // all velocity layers are kept, for a caller that asks which one to take
    std::string m_strPreset;    // SoundFont preset: its name or BANK:PROGRAM ("" when the bank has one)
    std::string m_strCacheDir;  // where samples taken out of a SoundFont are written ("": the default)
    // Looked at between samples taken out of a bank; a cancelled read returns what it had so far.
    const CancelToken* m_pCancel = nullptr;
    // item of itemCount: the zone being taken out; called on the reading thread.
    std::function<void(const OperationProgress&)> m_progress;
};
