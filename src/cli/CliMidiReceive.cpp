#include "cli/CliMidiReceive.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "base/ByteOrder.h"
#include "cli/CliCancel.h"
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
    nlohmann::json result = {{"schema", kCliJsonSchema}, {"transport", "sds"}};
    std::ostream& out = json ? std::cerr : std::cout;
    auto finish = [&](const char* outcome, const std::string& message, int status) {
        result["outcome"] = outcome;
        result["message"] = message;
        if (!message.empty()) std::cerr << "kestrova-cli receive: " << PrintableText(message) << "\n";
        if (json) std::cout << JsonText(result) << "\n";
        return status;
    };
    for (uint32_t n : numbers)
        if (n == 0 || n > kMaxPanelNumber)
            return finish("error", "SDS numbers samples 1 to 16384 (0 to 16383 on the line)", 2);
    CliSession session(sessionOptions);
    std::string error;
    if (!session.Open(error)) return finish("failed", error, 1);
    CliMidiLink cable;
    if (!OpenMidiLink(session.EmulatedBus(), midi, cable, error)) return finish("failed", error, 1);
    result["port"] = MidiPortJson(cable.info);
    out << "Sampler on MIDI port " << PrintableText(cable.info.id) << ": "
        << PrintableText(cable.identity.message) << "\n";
    ArmCliCancel();
    nlohmann::json received = nlohmann::json::array(), skipped = nlohmann::json::array();
    for (uint32_t n : numbers) {
        SdsSample sample;
        const SdsResult r = ReceiveSds(*cable.link, uint16_t(n - 1), sample, CliCancelToken(), {});
        if (r.outcome == SdsOutcome::Cancelled) {
            result["received"] = received;
            result["skipped"] = skipped;
            return finish("cancelled", "cancelled: the sampler was sent SDS Cancel", 130);
        }
        if (r.outcome != SdsOutcome::Completed) {
            skipped.push_back({{"number", n}, {"reason", r.message}});
            out << "Not received " << n << " (SDS number " << (n - 1) << "): " << PrintableText(r.message)
                << "\n";
            continue;
        }
        const std::string path = folder + "/" + ReceivedFileName(n, "");
        if (const std::string why = WriteWave(path, n, sample, overwrite); !why.empty()) {
            skipped.push_back({{"number", n}, {"reason", why}});
            out << "Not written " << n << ": " << PrintableText(why) << "\n";
            continue;
        }
        received.push_back(
            {{"number", n},
             {"path", path},
             {"rate", sample.rate},
             {"frames", sample.words.size()},
             {"loop", sample.looped ? nlohmann::json{{"start", sample.loopStart}, {"end", sample.loopEnd}}
                                    : nlohmann::json(nullptr)}});
        out << "Received " << n << " by SDS: " << PrintableText(path) << "\n";
    }
    result["received"] = received;
    result["skipped"] = skipped;
    return finish(skipped.empty() ? "completed" : "failed",
                  skipped.empty() ? "" : "not every sample asked for was received", skipped.empty() ? 0 : 1);
}
