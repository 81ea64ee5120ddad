#pragma once

#include <map>
#include <string>

// Kestrova's own comment in a region of an SFZ file it writes ("// kestrova: source="a b.wav" name=..."):
// what other players cannot read back as it is, kept whole. Its format written and read in one place.

// A value of the comment: in double quotes, with \" and \\ inside; a line break becomes a space.
std::string KestrovaQuoted(const std::string& value);
// The name=value pairs of the comment's text after "kestrova:".
std::map<std::string, std::string> KestrovaFacts(const std::string& text);
