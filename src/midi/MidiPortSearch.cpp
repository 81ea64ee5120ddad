#include "midi/IMidiPorts.h"

#include <charconv>

bool FindMidiPort(const std::vector<MidiPortInfo>& ports, const std::string& text, MidiPortInfo& out,
                  std::string& error) {
    error.clear();
    for (const auto& p : ports)
        if (p.id == text || (!p.node.empty() && p.node == text)) {
            out = p;
            return true;
        }
    size_t index = 0;
    const char* end = text.data() + text.size();
    if (auto [ptr, ec] = std::from_chars(text.data(), end, index);
        ec == std::errc() && ptr == end && index >= 1 && index <= ports.size()) {
        out = ports[index - 1];
        return true;
    }
    const MidiPortInfo* byName = nullptr;
    int named = 0;
    for (const auto& p : ports)
        if (p.name == text) {
            byName = &p;
            ++named;
        }
    if (named == 1) {
        out = *byName;
        return true;
    }
    if (ports.empty()) {
        error = "there is no MIDI port \"" + text + "\": no MIDI port was found";
        return false;
    }
    error = "there is no MIDI port \"" + text + "\"" + (named > 1 ? " (that name is not unique)" : "") +
            "; the ports are:";
    for (const auto& p : ports)
        error += " " + p.id + (p.name.empty() ? "" : " (" + p.name + ")");
    return false;
}
