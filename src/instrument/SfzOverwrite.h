#pragma once

#include <set>
#include <string>

// What an SFZ file holds that writing the list over it would lose. Kestrova writes one <region> per
// entry with the opcodes in SfzWriter; anything else in the file does not come back.
struct SfzOverwrite {
    bool exists = false;
    bool writtenByKestrova = false; // its first line is the comment Kestrova writes
    int regions = 0;                // the regions it holds (with their samples)
    std::set<std::string> opcodes;  // opcodes of its regions Kestrova does not write
    std::set<std::string> headers;  // headers other than <region> ("<group>", "<global>")
    int commentLines = 0;           // lines with a comment of the author's
    int defineLines = 0;            // #define lines
    bool LosesSomething() const {
        return !opcodes.empty() || !headers.empty() || commentLines > 0 || defineLines > 0;
    }
};

// Reads the SFZ file at `path` (none there: exists false). A file too large to be an instrument is read as
// far as a limit.
SfzOverwrite CheckSfzOverwrite(const std::string& path);
