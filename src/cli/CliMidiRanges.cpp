#include "cli/CliMidiRanges.h"

#include <ostream>

#include "cli/CliCancel.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "conversation/CSamplerConversation.h"
#include "detect/SamplerModels.h"
#include "midilink/RangesAfterTransfer.h"
#include "scsi/CScsiPort.h"

namespace {

void PrintSamples(const RangeEditResult& edits, std::ostream& out) {
    for (const auto& r : edits.samples) {
        out << "  " << r.wanted.number << " " << PrintableText(r.wanted.name) << ": "
            << RangeOutcomeText(r.outcome);
        if (!r.reason.empty()) out << " (" << PrintableText(r.reason) << ")";
        out << "\n";
    }
    for (const auto& note : edits.notes)
        out << "  note: " << PrintableText(note) << "\n";
}

// The sentence of an end that set nothing (or not all), in the CLI's words; empty for Completed.
std::string EndMessage(const RangeStepResult& step, const std::string& scsiModel, bool emulated) {
    switch (step.end) {
    case RangeStepEnd::Completed:
        return {};
    case RangeStepEnd::NotAllReadBack:
        return "not every sample's key range was set and read back";
    case RangeStepEnd::NotDocumented:
        return "the " + scsiModel + "'s MIDI layout for key ranges is not documented: nothing was sent";
    case RangeStepEnd::MemoryUnread:
        return "what the sampler holds could not be read, so no name was used: " + step.error;
    case RangeStepEnd::NoPort:
        return "nothing was set: the sampler does not take MIDI over SCSI, so give its MIDI port with --midi "
               "PORT (kestrova-cli midi ports lists them)";
    case RangeStepEnd::PortUnusable:
        return step.error + (step.portsListed == 0 && !emulated
                                 ? "; to try it without a sampler, add --emulate A4000"
                                 : "");
    case RangeStepEnd::OtherModel:
        return "the sampler on MIDI port " + step.port.id + " is an " + MidiModelName(step.identity.model) +
               " but the one on SCSI an " + scsiModel +
               ": nothing was set (is the MIDI cable on another sampler?)";
    case RangeStepEnd::PortFailed:
        return step.error;
    case RangeStepEnd::Cancelled:
        return "cancelled: the samples not listed were not touched";
    }
    return {};
}

const char* EndOutcome(RangeStepEnd end) {
    switch (end) {
    case RangeStepEnd::Completed:
        return "completed";
    case RangeStepEnd::Cancelled:
        return "cancelled";
    default:
        return "failed";
    }
}

} // namespace

MidiRangeStep SetRangesAfterBatch(CliSession& session, const SearchOutcome& found, const CliMidiOptions& midi,
                                  const std::list<SampleEntry>& listed, const std::vector<SentSample>& sent,
                                  std::ostream& out) {
    MidiRangeStep step;
    nlohmann::ordered_json& json = step.json;
    const std::string scsiModel = SamplerModelFor(found.model).shortName;
    RangeStepRequest request;
    request.scsiModel = scsiModel;
    const std::unique_ptr<IMidiPorts> ports = CliMidiPorts(session.EmulatedBus());
    request.ports = ports.get();
    request.port = midi.port;
    request.device = uint8_t(midi.device);
    request.listed = listed;
    request.sent = sent;
    // One conversation for the list and the MIDI messages over SCSI: its lock lasts through both.
    CSamplerConversation conversation(*session.GetScsiPort(), session.Search(), CliCancelToken());
    const RangeStepResult r = SetRangesAfterTransfer(conversation, request, CliCancelToken());

    if (r.end == RangeStepEnd::NotDocumented) PrintSamples(r.edits, out);
    if (!r.smdiNote.empty()) {
        json["smdi"] = r.smdiNote;
        if (r.smdi != SmdiMidiTaken::Taken) out << "Key ranges: " << PrintableText(r.smdiNote) << "\n";
    }
    if (r.transport == RangeTransport::Smdi) {
        json["transport"] = "smdi";
        out << "Key ranges go over SCSI (the sampler takes Transmit MIDI Message)\n";
    } else if (r.transport == RangeTransport::Midi) {
        json["transport"] = "midi";
        json["port"] = MidiPortJson(r.port);
        out << "Key ranges go over MIDI port " << PrintableText(r.port.id) << " ("
            << PrintableText(r.port.name) << ")\n";
    }
    if (r.wanted == 0 || r.end == RangeStepEnd::NotDocumented || r.transport != RangeTransport::None)
        json["samples"] = MidiRangesJson(r.edits);
    if (r.transport != RangeTransport::None) {
        json["notes"] = r.edits.notes;
        PrintSamples(r.edits, out);
    }
    step.allReadBack = r.end == RangeStepEnd::Completed;
    const std::string message = EndMessage(r, scsiModel, session.EmulatedBus() != nullptr);
    json["outcome"] = EndOutcome(r.end);
    json["message"] = message;
    if (!message.empty()) out << "Key ranges: " << PrintableText(message) << "\n";
    return step;
}
