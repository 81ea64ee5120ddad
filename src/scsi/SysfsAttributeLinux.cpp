/*
 * Reads one attribute file into a short string fit for display.
 */
#include "scsi/SysfsAttribute.h"

#include <cstdio>

#include <sys/stat.h>

std::string ReadSysfsAttribute(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return {};
    char buffer[256] = {};
    // Only the first 255 bytes are taken; a longer attribute is cut.
    size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    std::string text(buffer, got);
    // Trimming must precede the replacement below, which would turn a trailing newline or zero
    // byte into '?'.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return text;
}
