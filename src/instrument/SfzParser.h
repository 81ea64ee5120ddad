#pragma once

#include <map>
#include <string>
#include <vector>

// One opcode's value and where it was written ("kit.sfz:12").
struct SfzValue {
    std::string m_strValue;
    std::string m_strWhere;
};
using SfzOpcodes = std::map<std::string, SfzValue>;

// A <region> with everything it inherits from <control>, <global>, <master> and <group> merged in,
// and the facts of Kestrova's own comments ("// kestrova: source=...").
struct SfzRegion {
    SfzOpcodes m_opcodes;
    std::map<std::string, std::string> m_kestrova;
    std::string m_strWhere;
};

struct SfzDocument {
    std::vector<SfzRegion> m_regions;
    std::vector<std::string> m_problems;         // "kit.sfz:12: what"
    std::map<std::string, int> m_ignoredHeaders; // "<curve>" and how often it came
};

// Reads an SFZ file and the files it includes. #include takes files inside the folder tree of `path`
// only; a file outside it, a missing one or one that includes itself is a problem, the rest still reads.
SfzDocument ParseSfzFile(const std::string& path);

// The same for text in memory; `name` is used in messages and `folder` for #include.
SfzDocument ParseSfzText(const std::string& text, const std::string& name, const std::string& folder);
