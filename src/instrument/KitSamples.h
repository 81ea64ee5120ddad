#pragma once

#include <list>
#include <string>

#include "samples/SampleEntry.h"

// A file the conversion cache made (a converted file, a sample taken out of a SoundFont bank): its name is
// the cache's key, 32 hex digits and ".wav". Such a file can go whenever the cache is cleaned.
bool IsCacheMadeFile(const std::string& path);

// The folder beside an SFZ file that holds the samples only the cache had: "Drums.sfz" -> "Drums_samples".
std::string KitSamplesFolder(const std::string& sfzPath);

// The entries as a saved kit names them: each sample that lives only in the cache is written into
// KitSamplesFolder(sfzPath) as a 16-bit WAV (once: the name carries the cache's key) and the entry points
// at that copy; the files are on the disk, and the folder's entries too, before this returns. Entries of
// the user's own files stay as they are. false with a sentence in `error` (nothing is saved then).
bool StandAloneEntries(const std::list<SampleEntry>& entries, const std::string& sfzPath,
                       std::list<SampleEntry>& out, std::string& error);
