#include "cli/CliMemoryJson.h"

#include <cstdio>

#include "cli/CliOutput.h"
#include "samples/NoteNames.h"

namespace {

// Control 0 shows the loop as "100-2000"; 1 and 0x7F show a dash. Another value is printed as a
// number so that it stays visible.
std::string LoopText(const SmdiSampleHeader& h) {
    if (h.loopControl == 0) return std::to_string(h.loopStart) + "-" + std::to_string(h.loopEnd);
    if (h.loopControl == 1 || h.loopControl == 0x7F) return "-";
    return "control " + std::to_string(h.loopControl);
}

} // namespace

// The headings are spaced by hand to fit the widths in SampleHeaderLine; change both together.
std::string SampleHeaderTitle() {
    return "  No  Name              Frames     Rate  Ch Bits Loop              Root     Cents";
}

// The name goes through PrintableText here, while the JSON carries it as it was received.
std::string SampleHeaderLine(const SmdiSampleHeader& h) {
    char text[200];
    std::snprintf(text, sizeof text, "%4u  %-16s %9u %6u %3u %4u %-17s %3u %-4s %+5d", unsigned(h.number),
                  PrintableText(h.name).c_str(), unsigned(h.length), unsigned(h.Rate()), unsigned(h.channels),
                  unsigned(h.bits), LoopText(h).c_str(), unsigned(h.rootKey), NoteName(h.rootKey).c_str(),
                  int(h.fineCents));
    return text;
}
