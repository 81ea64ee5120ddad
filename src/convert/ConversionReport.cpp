#include "convert/ConversionReport.h"

#include <cstdio>

std::vector<std::string> WarningTexts(const ConversionWarnings& w) {
    std::vector<std::string> texts;
    if (w.m_nDeclaredFrames > w.m_nPresentFrames)
        texts.push_back("its header declares " + std::to_string(w.m_nDeclaredFrames) +
                        " frames and it holds " + std::to_string(w.m_nPresentFrames) +
                        " (the file is cut short); only the audio up to its end is converted");
    if (w.m_nNonFinite)
        texts.push_back(std::to_string(w.m_nNonFinite) +
                        (w.m_nNonFinite == 1
                             ? " sample is not a number (NaN or infinite) and was replaced by silence"
                             : " samples are not numbers (NaN or infinite) and were replaced by "
                               "silence"));
    if (w.m_nClipped)
        texts.push_back(std::to_string(w.m_nClipped) + " of " + std::to_string(w.m_nSamples) +
                        (w.m_nClipped == 1 ? " samples lies above full scale and was clipped"
                                           : " samples lie above full scale and were clipped"));
    if (w.m_dNormaliseDb < 0.0) {
        char text[96];
        std::snprintf(text, sizeof text, "its level was lowered by %.1f dB so that nothing clips",
                      -w.m_dNormaliseDb);
        texts.emplace_back(text);
    }
    return texts;
}
