#pragma once

#include <cstdint>
#include <string>

// What tells one file from another with the same name, size and modification time: the file's number on
// its volume and the time its inode last changed (which a program that restores the modification time
// cannot set back). false when the file cannot be looked up.
bool FileIdentity(const std::string& path, uint64_t& fileNumber, int64_t& changeTimeNs);
