// sf_wchar_open is declared only with the Windows prototypes asked for, and after windows.h.
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1

#include "convert/SndfileOpen.h"

#include "base/WindowsText.h"

SNDFILE* OpenSndfileForReading(const std::string& path, SF_INFO& info) {
    return sf_wchar_open(WideFromUtf8(path).c_str(), SFM_READ, &info);
}

void CloseSndfile(SNDFILE* file) {
    if (file) sf_close(file);
}
