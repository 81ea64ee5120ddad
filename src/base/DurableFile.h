#pragma once

#include <string>

#include "base/FileFlush.h" // FlushToDisk: the file's data

// What a save needs so that a kill or a power cut leaves the old file or the new one, never a mix: the
// data on the disk before the rename, the rename itself on the disk, and a rename that does not replace
// a file someone created meanwhile. Names are UTF-8.

// The folder's entries (a rename, a new or removed file) on the disk. true where the system has no
// such call.
bool FlushFolderToDisk(const std::string& folder);

enum class RenameOutcome {
    Done,
    TargetExists, // nothing was renamed
    Failed,       // error says why
};
// from takes the name to, unless to exists (a file, a folder or a link).
RenameOutcome RenameWithoutReplacing(const std::string& from, const std::string& to, std::string& error);

// A write past the file size limit (ulimit -f) fails with an error instead of ending the program with
// SIGXFSZ, so that the writer can say so and remove its temporary file. Nothing where there is no such
// signal.
void KeepRunningPastFileSizeLimit();
