/*
 * Takes both values from one stat call, so a symbolic link gives the identity of its target.
 */
#include "convert/FileIdentity.h"

#include <sys/stat.h>

bool FileIdentity(const std::string& path, uint64_t& fileNumber, int64_t& changeTimeNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    fileNumber = uint64_t(st.st_ino) ^ (uint64_t(st.st_dev) << 32);
    changeTimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + int64_t(st.st_ctim.tv_nsec);
    return true;
}
