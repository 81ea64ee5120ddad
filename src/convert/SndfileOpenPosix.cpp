/*
 * Hands the UTF-8 bytes to sf_open unchanged; the caller closes the result.
 */
#include "convert/SndfileOpen.h"

SNDFILE* OpenSndfileForReading(const std::string& path, SF_INFO& info) {
    return sf_open(path.c_str(), SFM_READ, &info);
}
