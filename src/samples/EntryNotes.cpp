#include "samples/EntryNotes.h"

#include "samples/LoopCheck.h"
#include "samples/SampleEntry.h"

std::string CutShortNote(const SampleEntry& e) {
    if (e.m_nMissingDataBytes == 0) return "";
    return "the data chunk claims " + std::to_string(e.m_nMissingDataBytes) +
           " bytes more than the file holds (the file is cut short); only the audio up to its end is read";
}

std::string ReadNote(const SampleEntry& e) {
    std::string note = CutShortNote(e);
    const auto add = [&note](const std::string& part) {
        if (!part.empty()) note += (note.empty() ? "" : "; ") + part;
    };
    if (const std::string loop = LoopProblem(e); !loop.empty())
        add("the " + loop + "; the sampler may refuse it (mend the loop points in the file)");
    if (const std::string moved = LoopClampNote(e); !moved.empty()) add("the " + moved);
    add(LoopTypeNote(e));
    return note;
}
