#pragma once

#include <string>

// Writes `text` to a temporary file beside `path`, puts it on the disk and renames it over `path`, so that
// `path` holds the old content or the new one, never a part. false with a sentence in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);
