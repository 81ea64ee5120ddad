#include "cli/CliMidiRanges.h"

#include <map>
#include <ostream>

#include "cli/CliCancel.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "conversation/CSamplerConversation.h"
#include "detect/SamplerModels.h"
#include "memory/SamplerMemoryList.h"
#include "midi/SampleParameters.h"
#include "midilink/SmdiMidiConnection.h"
#include "scsi/CScsiPort.h"

namespace {

constexpr size_t kSmdiNameLength = 16; // what the transfer sends of a name

std::vector<RangeWanted> Wanted(const std::list<SampleEntry>& listed, const std::vector<SentSample>& sent) {
    std::vector<RangeWanted> wanted;
    std::vector<bool> used(listed.size(), false);
    for (const auto& s : sent) {
        size_t i = 0;
        for (auto it = listed.begin(); it != listed.end(); ++it, ++i) {
            if (used[i] || it->m_strPath != s.path ||
                it->m_strName.substr(0, kSmdiNameLength) != s.name.substr(0, kSmdiNameLength))
                continue;
            used[i] = true;
            RangeWanted w;
            w.name = s.name.substr(0, kSmdiNameLength);
            w.number = s.number;
            w.low = it->m_nLowKey;
            w.high = it->m_nHighKey;
            w.root = it->m_nRootKey;
            w.fine = it->m_nFineSteps;
            wanted.push_back(w);
            break;
        }
    }
    return wanted;
}

// Names that address more than one sample: in the list, or in what the sampler holds.
std::map<std::string, std::string> Ambiguous(const std::list<SampleEntry>& listed,
                                             const MemoryListResult& held) {
    std::map<std::string, int> inList, inSampler;
    for (const auto& e : listed)
        ++inList[RangeNameKey(e.m_strName)];
    for (const auto& h : held.samples)
        ++inSampler[RangeNameKey(h.name)];
    std::map<std::string, std::string> refused;
    for (const auto& [name, count] : inSampler)
        if (count > 1)
            refused[name] = "the sampler holds " + std::to_string(count) +
                            " samples of this name (the name is what selects the sample)";
    for (const auto& [name, count] : inList)
        if (count > 1)
            refused[name] = "its name is not unique in the list (the name is what selects the sample)";
    return refused;
}

// The A3000's object-edit numbers are not documented: nothing goes out for it at all. True when the
// model is one of those (the samples then say so).
bool LayoutNotDocumented(const std::string& scsiModel, const std::vector<RangeWanted>& wanted,
                         nlohmann::ordered_json& json, std::ostream& out) {
    for (MidiSamplerModel m : {MidiSamplerModel::A3000, MidiSamplerModel::A4000, MidiSamplerModel::A5000}) {
        if (scsiModel != MidiModelName(m) || SampleLayout(m) != nullptr) continue;
        RangeEditResult result;
        for (const auto& w : wanted) {
            RangeReport r;
            r.wanted = w;
            r.outcome = RangeOutcome::NotDocumented;
            r.reason = "the " + scsiModel +
                       "'s object-edit parameter numbers are not documented, so nothing was sent";
            out << "  " << w.number << " " << PrintableText(w.name) << ": " << RangeOutcomeText(r.outcome)
                << " (" << r.reason << ")\n";
            result.samples.push_back(r);
        }
        json["samples"] = MidiRangesJson(result);
        return true;
    }
    return false;
}

// Over SCSI when the sampler takes Transmit MIDI Message; asked once, with an identity request. Null
// when it does not, or gave no identity.
CMidiLink* LinkOverScsi(CSmdiMidiConnection& smdi, const CliMidiOptions& midi,
                        std::unique_ptr<CMidiLink>& owned, MidiSamplerModel& model,
                        nlohmann::ordered_json& json, std::ostream& out) {
    std::string error;
    const auto tried = smdi.Try(EncodeIdentityRequest(uint8_t(midi.device)), error);
    if (tried != CSmdiMidiConnection::Probe::Accepted) {
        json["smdi"] = error;
        out << "Key ranges: " << PrintableText(error) << "\n";
        return nullptr;
    }
    owned = std::make_unique<CMidiLink>(smdi, uint8_t(midi.device));
    const MidiIdentifyResult id = IdentifyOverMidi(*owned);
    if (!id.Identified()) {
        json["smdi"] = "accepted, but no identity reply came back: " + id.message;
        return nullptr;
    }
    model = id.model;
    json["transport"] = "smdi";
    out << "Key ranges go over SCSI (the sampler takes Transmit MIDI Message)\n";
    return owned.get();
}

// The MIDI port instead, once the sampler there is the same model as the one on SCSI; null with why.
CMidiLink* LinkOverCable(CliSession& session, const CliMidiOptions& midi, const std::string& scsiModel,
                         CliMidiLink& cable, MidiSamplerModel& model, nlohmann::ordered_json& json,
                         std::ostream& out, std::string& why) {
    if (midi.port.empty()) {
        why = "nothing was set: the sampler does not take MIDI over SCSI, so give its MIDI port with --midi "
              "PORT (kestrova-cli midi ports lists them)";
        return nullptr;
    }
    if (!OpenMidiLink(session.EmulatedBus(), midi, cable, why)) return nullptr;
    if (scsiModel != MidiModelName(cable.identity.model)) {
        why = "the sampler on MIDI port " + cable.info.id + " is an " + MidiModelName(cable.identity.model) +
              " but the one on SCSI an " + scsiModel +
              ": nothing was set (is the MIDI cable on another sampler?)";
        return nullptr;
    }
    model = cable.identity.model;
    json["transport"] = "midi";
    json["port"] = MidiPortJson(cable.info);
    out << "Key ranges go over MIDI port " << PrintableText(cable.info.id) << " ("
        << PrintableText(cable.info.name) << ")\n";
    return cable.link.get();
}

// Each sample's outcome, a line each; true when every one was set and read back.
bool ReportRanges(const RangeEditResult& result, size_t wanted, std::ostream& out) {
    bool allReadBack = !result.cancelled && result.portError.empty() && result.samples.size() == wanted;
    for (const auto& r : result.samples) {
        allReadBack = allReadBack && r.outcome == RangeOutcome::ReadBack;
        out << "  " << r.wanted.number << " " << PrintableText(r.wanted.name) << ": "
            << RangeOutcomeText(r.outcome);
        if (!r.reason.empty()) out << " (" << PrintableText(r.reason) << ")";
        out << "\n";
    }
    for (const auto& note : result.notes)
        out << "  note: " << PrintableText(note) << "\n";
    return allReadBack;
}

} // namespace

MidiRangeStep SetRangesAfterBatch(CliSession& session, const SearchOutcome& found, const CliMidiOptions& midi,
                                  const std::list<SampleEntry>& listed, const std::vector<SentSample>& sent,
                                  std::ostream& out) {
    MidiRangeStep step;
    nlohmann::ordered_json& json = step.json;
    std::vector<RangeWanted> wanted = Wanted(listed, sent);
    auto finish = [&](const char* outcome, const std::string& message) {
        json["outcome"] = outcome;
        json["message"] = message;
        if (!message.empty()) out << "Key ranges: " << PrintableText(message) << "\n";
        return step;
    };
    if (wanted.empty()) {
        json["samples"] = nlohmann::ordered_json::array();
        step.allReadBack = true;
        return finish("completed", "");
    }
    const std::string scsiModel = SamplerModelFor(found.model).shortName;
    if (LayoutNotDocumented(scsiModel, wanted, json, out))
        return finish("failed", "the " + scsiModel +
                                    "'s MIDI layout for key ranges is not documented: nothing was sent");
    // One conversation for the list and the MIDI messages over SCSI: its lock lasts through both.
    CSamplerConversation conversation(*session.GetScsiPort(), session.Search(), CliCancelToken());
    const MemoryListResult memory = ListSamplerMemory(conversation, {});
    if (!memory.result.Completed())
        return finish("failed", "what the sampler holds could not be read, so no name was used: " +
                                    memory.result.message);
    // The name the sampler gave each sample, as read back over SCSI: which name a received sample gets is
    // not documented, and this is the one that selects it.
    for (auto& w : wanted)
        for (const auto& h : memory.samples)
            if (int(h.number) == w.number) w.name = h.name.substr(0, kSmdiNameLength);

    CSmdiMidiConnection smdi(conversation);
    std::unique_ptr<CMidiLink> smdiLink;
    CliMidiLink cable;
    MidiSamplerModel model = MidiSamplerModel::Unknown;
    CMidiLink* link = LinkOverScsi(smdi, midi, smdiLink, model, json, out);
    std::string error;
    if (link == nullptr) link = LinkOverCable(session, midi, scsiModel, cable, model, json, out, error);
    if (link == nullptr) return finish("failed", error);
    const RangeEditResult result =
        SetSampleRanges(*link, model, wanted, CliCancelToken(), 500, Ambiguous(listed, memory));
    json["samples"] = MidiRangesJson(result);
    json["notes"] = result.notes;
    step.allReadBack = ReportRanges(result, wanted.size(), out);
    if (result.cancelled) return finish("cancelled", "cancelled: the samples not listed were not touched");
    if (!result.portError.empty()) return finish("failed", result.portError);
    return finish(step.allReadBack ? "completed" : "failed",
                  step.allReadBack ? "" : "not every sample's key range was set and read back");
}
