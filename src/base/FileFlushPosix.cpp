/*
 * fsync works on the descriptor beneath the stream, so bytes still in stdio's buffer are not
 * covered.
 */
#include "base/FileFlush.h"

#include <unistd.h>

bool FlushToDisk(std::FILE* file) {
    return ::fsync(fileno(file)) == 0;
}
