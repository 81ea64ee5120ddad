#pragma once

#include <string>

// Writes `text` to a temporary file beside `path`, puts it on the disk and renames it over `path`, so that
// `path` holds the old content or the new one, never a part; then puts the folder's entry on the disk.
// A link is followed (its target is replaced, the link kept), an existing file keeps its permissions, and
// a second program saving the same file at once is refused. false with a sentence in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);
