/*
 * Forwards a number to the stored function, tested first because calling an empty std::function
 * throws.
 */
#include "scsi/CProgressCallback.h"

#include <cstdio>

void CProgressCallback::operator()(int value) const {
    if (!m_fn) {
        std::fputs("ERROR : the callback function has not been defined !!!!", stdout);
        std::fflush(stdout);
        return;
    }
    m_fn(value);
}
