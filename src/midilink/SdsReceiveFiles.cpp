#include "midilink/SdsReceiveFiles.h"

#include "base/ByteOrder.h"
#include "midi/SdsMessages.h"

SmdiSampleHeader SdsSampleHeader(uint32_t panelNumber, const SdsSample& s) {
    SmdiSampleHeader h;
    h.number = panelNumber;
    h.bits = 16;
    h.channels = 1;
    h.periodNs = s.rate == 0 ? 0 : 1000000000u / s.rate;
    h.length = uint32_t(s.words.size());
    h.loopControl = s.looped ? 0 : 1;
    h.loopStart = s.looped ? s.loopStart : 0;
    h.loopEnd = s.looped ? s.loopEnd : (h.length == 0 ? 0 : h.length - 1);
    h.rootKey = 60;
    return h;
}

WaveFileError WriteSdsWave(const std::string& path, uint32_t panelNumber, const SdsSample& s, bool overwrite,
                           std::string& error) {
    CReceivedWaveFile file;
    if (const WaveFileError e = file.Create(path, SdsSampleHeader(panelNumber, s), overwrite, error);
        e != WaveFileError::None)
        return e;
    std::vector<uint8_t> bytes;
    bytes.reserve(s.words.size() * 2);
    for (int16_t w : s.words)
        AppendBe16(bytes, uint16_t(w));
    if (const WaveFileError e = file.Append(bytes.data(), uint32_t(bytes.size()), error);
        e != WaveFileError::None)
        return e;
    return file.Commit(error);
}

SdsReceiveResult ReceiveSdsIntoFolder(IMidiPorts& ports, const MidiSamplerChoice& sampler,
                                      const std::vector<uint32_t>& numbers, const std::string& folder,
                                      bool overwrite, const CancelToken& cancel,
                                      const std::function<void(const OperationProgress&)>& progress,
                                      const SdsTiming& timing) {
    SdsReceiveResult result;
    MidiSamplerLink cable;
    if (OpenMidiSampler(ports, sampler.port, sampler.device, sampler.model, cable, result.error) !=
        MidiSamplerFound::Identified) {
        result.end = SdsReceiveEnd::NoSampler;
        return result;
    }
    OperationProgress p;
    p.itemCount = int32_t(numbers.size());
    for (uint32_t n : numbers) {
        ++p.item;
        p.packet = 0;
        p.packetCount = 0;
        if (n == 0 || n > uint32_t(kSdsHighestNumber)) {
            result.notReceived.push_back({n, "SDS numbers samples 1 to 16384"});
            continue;
        }
        SdsReceived got;
        got.number = n;
        const SdsResult r = ReceiveSds(
            *cable.link, uint16_t(n - 1), got.sample, cancel,
            [&](uint64_t done, uint64_t total) {
                const uint64_t per = sds::WordsPerPacket(16);
                p.packet = int32_t((done + per - 1) / per);
                p.packetCount = int32_t((total + per - 1) / per);
                p.secondsLeft = sds::TransferSeconds(total - done, 16, 0);
                if (progress) progress(p);
            },
            timing);
        if (r.outcome == SdsOutcome::Cancelled) {
            result.end = SdsReceiveEnd::Cancelled;
            return result;
        }
        if (r.outcome != SdsOutcome::Completed) {
            result.notReceived.push_back({n, r.message});
            continue;
        }
        got.path = folder + "/" + ReceivedFileName(n, "");
        std::string why;
        if (const WaveFileError e = WriteSdsWave(got.path, n, got.sample, overwrite, why);
            e != WaveFileError::None) {
            result.notReceived.push_back({n, why, e});
            continue;
        }
        result.received.push_back(std::move(got));
    }
    if (!result.notReceived.empty()) result.end = SdsReceiveEnd::NotAll;
    return result;
}
