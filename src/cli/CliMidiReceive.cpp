#include "cli/CliMidiReceive.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "base/ByteOrder.h"
#include "cli/CliCancel.h"
#include "cli/CliDocument.h"
#include "cli/CliJsonTypes.h"
#include "cli/CliMidiJson.h"
#include "cli/CliOutput.h"
#include "memory/CReceivedWaveFile.h"
#include "midilink/SdsTransfer.h"

namespace {

constexpr uint32_t kMaxPanelNumber = 16384;

// The file of one received dump; empty when it was written, else why not.
std::string WriteWave(const std::string& path, uint32_t number, const SdsSample& s, bool overwrite) {
    SmdiSampleHeader h;
    h.number = number;
    h.bits = 16;
    h.channels = 1;
    h.periodNs = 1000000000u / s.rate;
    h.length = uint32_t(s.words.size());
    h.loopControl = s.looped ? 0 : 1;
    h.loopStart = s.looped ? s.loopStart : 0;
    h.loopEnd = s.looped ? s.loopEnd : h.length - 1;
    h.rootKey = 60; // SDS carries no root key
    CReceivedWaveFile file;
    std::string error;
    if (file.Create(path, h, overwrite, error) != WaveFileError::None) return error;
    std::vector<uint8_t> bytes;
    bytes.reserve(s.words.size() * 2);
    for (int16_t w : s.words)
        AppendBe16(bytes, uint16_t(w));
    if (file.Append(bytes.data(), uint32_t(bytes.size()), error) != WaveFileError::None) return error;
    if (file.Commit(error) != WaveFileError::None) return error;
    return {};
}

} // namespace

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
        if (n == 0 || n > kMaxPanelNumber)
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
        if (const std::string why = WriteWave(path, n, sample, overwrite); !why.empty()) {
            result.AddProblem({path, "not-written", why, n});
            out << "Not written " << n << ": " << PrintableText(why) << "\n";
            continue;
        }
        // The same entry as a sample received over SCSI: SDS carries no name, root or fine tune.
        SmdiSampleHeader header;
        header.number = n;
        header.bits = 16;
        header.channels = 1;
        header.periodNs = sample.rate == 0 ? 0 : uint32_t(1000000000u / sample.rate);
        header.length = uint32_t(sample.words.size());
        header.loopControl = sample.looped ? 0 : 1;
        header.loopStart = sample.loopStart;
        header.loopEnd = sample.loopEnd;
        header.rootKey = 60;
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
