#include "cli/CliMidiReceive.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/CliCancel.h"
#include "cli/CliDocument.h"
#include "cli/CliJsonTypes.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "memory/CReceivedWaveFile.h"
#include "midilink/SdsReceiveFiles.h"

int ReceiveOverSds(const CliSessionOptions& sessionOptions, const CliMidiOptions& midi,
                   const std::vector<uint32_t>& numbers, const std::string& folder, bool overwrite,
                   bool json) {
    CliDocument result("receive");
    result["transport"] = "sds";
    result["sampler"] = nullptr;
    result["received"] = CliJson::array();
    std::ostream& out = json ? std::cerr : std::cout;
    auto finish = [&](const CliResult& end) {
        if (!end.message.empty()) {
            std::string text = end.message;
            if (!end.adviceText.empty()) text += "\n(" + end.adviceText + ")";
            std::cerr << "kestrova-cli receive: " << PrintableText(text, true) << "\n";
        }
        result.SetResult(end);
        if (json) result.Print();
        return end.ExitStatus();
    };
    for (uint32_t n : numbers)
        if (n == 0 || n > uint32_t(kSdsHighestNumber))
            return finish(CliUsage("SDS numbers samples 1 to 16384 (0 to 16383 on the line)"));
    CliSession session(sessionOptions);
    std::string error;
    if (!session.Open(error)) return finish(session.Failure(error));
    CliMidiLink cable;
    if (!OpenMidiLink(session.EmulatedBus(), midi, cable, error))
        return finish(CliFailure(CliOutcome::Failed, "no-sampler", error, "check-setup"));
    result["port"] = MidiPortJson(cable.info);
    result["sampler"] = MidiSamplerJson(cable.identity);
    out << "Sampler on MIDI port " << PrintableText(cable.info.id) << ": "
        << PrintableText(cable.identity.message) << "\n";
    ArmCliCancel();
    CliJson received = CliJson::array();
    for (uint32_t n : numbers) {
        SdsSample sample;
        const SdsResult r = ReceiveSds(*cable.link, uint16_t(n - 1), sample, CliCancelToken(), {});
        if (r.outcome == SdsOutcome::Cancelled) {
            result["received"] = received;
            return finish(CliFailure(CliOutcome::Cancelled, "cancelled",
                                     "cancelled: the sampler was sent SDS Cancel", "run-again"));
        }
        if (r.outcome != SdsOutcome::Completed) {
            result.AddProblem({"", "not-received", r.message, n});
            out << "Not received " << n << " (SDS number " << (n - 1) << "): " << PrintableText(r.message)
                << "\n";
            continue;
        }
        const std::string path = folder + "/" + ReceivedFileName(n, "");
        if (std::string why; WriteSdsWave(path, n, sample, overwrite, why) != WaveFileError::None) {
            result.AddProblem({path, "not-written", why, n});
            out << "Not written " << n << ": " << PrintableText(why) << "\n";
            continue;
        }
        // The same entry as a sample received over SCSI: SDS carries no name, root or fine tune.
        const SmdiSampleHeader header = SdsSampleHeader(n, sample);
        CliJson entry = MemoryEntryJson(header);
        entry["rate"] = sample.rate;
        entry["path"] = path;
        received.push_back(entry);
        out << "Received " << n << " by SDS: " << PrintableText(path) << "\n";
    }
    result["received"] = received;
    const size_t problems = result.ProblemCount();
    if (problems == 0) return finish({});
    return finish(CliFailure(problems == numbers.size() ? CliOutcome::Failed : CliOutcome::Partial,
                             "not-done", "not every sample asked for was received", "try-again"));
}
