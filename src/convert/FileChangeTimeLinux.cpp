#include "convert/FileChangeTime.h"

#include <sys/vfs.h>

namespace {

// f_type values of the file systems without a change time of their own: vfat (and msdos), exfat, and
// FUSE, through which exFAT and NTFS drives are often mounted and whose times are the driver's guess.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kFuseMagic = 0x65735546;

} // namespace

bool FileSystemKeepsChangeTime(const std::string& path) {
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) return true;
    const long type = long(fs.f_type);
    return type != kMsdosMagic && type != kExfatMagic && type != kFuseMagic;
}
