#pragma once

#include <string>

// Whether the file system that holds `path` keeps a change time that a program cannot set back (the
// inode change time; NTFS's ChangeTime). FAT and exFAT keep none: there a file rewritten with its size and
// modification time restored looks unchanged, so its whole content has to tell. true when it cannot be
// told.
bool FileSystemKeepsChangeTime(const std::string& path);
