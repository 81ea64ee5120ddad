#include "midilink/RangesAfterTransfer.h"

#include <map>
#include <memory>

#include "memory/SamplerMemoryList.h"
#include "midi/SampleParameters.h"
#include "midilink/SmdiMidiConnection.h"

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

// The port named by the request, opened, and a sampler identified on it.
struct PortLink {
    std::unique_ptr<IMidiConnection> connection;
    std::unique_ptr<CMidiLink> link;
};

bool OpenPort(const RangeStepRequest& request, RangeStepResult& out, PortLink& port) {
    if (request.ports == nullptr) {
        out.error = "no MIDI ports can be listed here";
        return false;
    }
    const auto list = request.ports->List();
    out.portsListed = list.size();
    if (!FindMidiPort(list, request.port, out.port, out.error)) {
        if (list.empty() && !request.ports->DiscoveryError().empty())
            out.error += " (" + request.ports->DiscoveryError() + ")";
        return false;
    }
    port.connection = request.ports->Open(out.port, out.error);
    if (!port.connection) return false;
    port.link = std::make_unique<CMidiLink>(*port.connection, request.device);
    out.identity = IdentifyOverMidi(*port.link);
    if (!out.identity.Identified()) {
        out.error =
            "MIDI port " + out.port.id + ": " + out.identity.message + "; nothing was sent to change it";
        return false;
    }
    return true;
}

} // namespace

MidiSamplerModel MidiModelFromName(const std::string& shortName) {
    for (MidiSamplerModel m : {MidiSamplerModel::A3000, MidiSamplerModel::A4000, MidiSamplerModel::A5000})
        if (shortName == MidiModelName(m)) return m;
    return MidiSamplerModel::Unknown;
}

RangeAvailability RangesAvailable(const std::string& scsiModel, bool portChosen, SmdiMidiTaken smdi) {
    const MidiSamplerModel model = MidiModelFromName(scsiModel);
    if (model == MidiSamplerModel::Unknown) return RangeAvailability::NoSampler;
    if (SampleLayout(model) == nullptr) return RangeAvailability::NotDocumented;
    if (!portChosen && smdi == SmdiMidiTaken::Refused) return RangeAvailability::NeedsPort;
    return RangeAvailability::Available;
}

RangeStepResult SetRangesAfterTransfer(CSamplerConversation& conversation, const RangeStepRequest& request,
                                       const CancelToken& cancel) {
    RangeStepResult out;
    out.smdi = request.smdi;
    std::vector<RangeWanted> wanted = Wanted(request.listed, request.sent);
    out.wanted = wanted.size();
    if (wanted.empty()) return out;
    const MidiSamplerModel scsiModel = MidiModelFromName(request.scsiModel);
    if (SampleLayout(scsiModel) == nullptr) {
        // Not documented (the A3000), or not a model of ours: nothing goes out for it at all.
        for (const auto& w : wanted) {
            RangeReport r;
            r.wanted = w;
            r.outcome = RangeOutcome::NotDocumented;
            r.reason = "the " + request.scsiModel +
                       "'s object-edit parameter numbers are not documented, so nothing was sent";
            out.edits.samples.push_back(r);
        }
        out.end = RangeStepEnd::NotDocumented;
        return out;
    }
    const MemoryListResult memory = ListSamplerMemory(conversation, {});
    if (!memory.result.Completed()) {
        out.end = cancel.IsCancelled() ? RangeStepEnd::Cancelled : RangeStepEnd::MemoryUnread;
        out.error = memory.result.message;
        return out;
    }
    // The name the sampler gave each sample, as read back over SCSI: which name a received sample gets is
    // not documented, and this is the one that selects it.
    for (auto& w : wanted)
        for (const auto& h : memory.samples)
            if (int(h.number) == w.number) w.name = h.name.substr(0, kSmdiNameLength);

    // Over SCSI when the sampler takes Transmit MIDI Message; asked with an identity request.
    CSmdiMidiConnection smdi(conversation);
    std::unique_ptr<CMidiLink> smdiLink;
    PortLink cable;
    CMidiLink* link = nullptr;
    MidiSamplerModel model = MidiSamplerModel::Unknown;
    if (request.smdi == SmdiMidiTaken::Refused) {
        out.smdiNote = "the sampler did not take MIDI over SCSI when it was asked before";
    } else if (const auto tried = smdi.Try(EncodeIdentityRequest(request.device), out.smdiNote);
               tried == CSmdiMidiConnection::Probe::Accepted) {
        smdiLink = std::make_unique<CMidiLink>(smdi, request.device);
        const MidiIdentifyResult id = IdentifyOverMidi(*smdiLink);
        out.smdi = SmdiMidiTaken::Taken;
        if (id.model == scsiModel) {
            link = smdiLink.get();
            model = id.model;
            out.transport = RangeTransport::Smdi;
        } else {
            out.smdiNote = "accepted, but no identity reply of the same model came back: " + id.message;
        }
    } else if (tried == CSmdiMidiConnection::Probe::NotSupported) {
        out.smdi = SmdiMidiTaken::Refused;
    }
    if (link == nullptr) {
        if (cancel.IsCancelled()) {
            out.end = RangeStepEnd::Cancelled;
            return out;
        }
        if (request.port.empty()) {
            out.end = RangeStepEnd::NoPort;
            return out;
        }
        if (!OpenPort(request, out, cable)) {
            out.end = RangeStepEnd::PortUnusable;
            return out;
        }
        if (out.identity.model != scsiModel) {
            out.end = RangeStepEnd::OtherModel;
            return out;
        }
        link = cable.link.get();
        model = out.identity.model;
        out.transport = RangeTransport::Midi;
    }
    out.edits = SetSampleRanges(*link, model, wanted, cancel, request.replyTimeoutMs,
                                Ambiguous(request.listed, memory));
    bool all = out.edits.samples.size() == wanted.size();
    for (const auto& r : out.edits.samples)
        all = all && r.outcome == RangeOutcome::ReadBack;
    if (out.edits.cancelled)
        out.end = RangeStepEnd::Cancelled;
    else if (!out.edits.portError.empty()) {
        out.end = RangeStepEnd::PortFailed;
        out.error = out.edits.portError;
    } else
        out.end = all ? RangeStepEnd::Completed : RangeStepEnd::NotAllReadBack;
    return out;
}
