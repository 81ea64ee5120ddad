/*
 * _commit works on the runtime's descriptor, so bytes still in the stream's buffer are not
 * covered.
 */
#include "base/FileFlush.h"

#include <io.h>

bool FlushToDisk(std::FILE* file) {
    return _commit(_fileno(file)) == 0;
}
