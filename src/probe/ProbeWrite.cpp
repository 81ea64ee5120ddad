#include "probe/ProbeWrite.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "base/CancelToken.h"
#include "base/Utf8Path.h"
#include "conversation/CSamplerConversation.h"
#include "detect/CSamplerSearch.h"
#include "detect/IScsiPortHolder.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "probe/ProbeExchanges.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"
#include "samples/WaveWriter.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"
#include "smdi/SmdiReplies.h"
#include "transfer/CBatchTransfer.h"

namespace {

// The four zero frames a send appends to a sample that is not looped to its end.
constexpr uint32_t kAppendedFrames = 4;

class QuietObserver : public ITransferObserver {
  public:
    void OnStateChanged(TransferState) override {}
    void OnProgress(const TransferProgress&) override {}
    void OnMessage(const TransferMessage&) override {}
    void OnNotVerified() override {}
    void OnSampleSent(const SentSample&) override {}
    void OnBatchEnded(const BatchResult&) override {}
};

bool WriteToneFile(const ProbeTone& tone, const std::string& path) {
    WaveFacts facts;
    facts.m_nRootKey = uint16_t(tone.rootKey);
    facts.m_dFineCents = tone.fineCents;
    facts.m_bLoop = true;
    facts.m_loop = {tone.loopStart, tone.loopEnd};
    facts.m_strName = tone.name;
    const std::vector<uint8_t> bytes = BuildWave(tone.rate, 1, tone.frames.data(), tone.frames.size(), facts);
    std::FILE* file = OpenUtf8File(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The tone through the batch, as any file of the list goes.
BatchResult SendTone(IScsiPortHolder& ports, CSamplerSearch& search, const std::string& path, uint32_t number,
                     int pauseMs, const CancelToken& cancel) {
    CSampleList list;
    list.AddFiles({path});
    CBatchTransfer batch(list, ports, search);
    batch.m_startNumber = int(number);
    batch.m_packetPauseMs = pauseMs;
    QuietObserver observer;
    return batch.Run(observer, cancel);
}

template <typename T> void Compare(ProbeReport& report, const char* what, T sent, T back) {
    if (sent != back)
        report.differences.push_back(std::string(what) + ": sent " + std::to_string(sent) + ", read back " +
                                     std::to_string(back));
}

// The header of the test sample as the sampler holds it, against what was sent.
void CheckHeader(CSamplerConversation& exchange, const ProbeTone& tone, uint32_t longPacket,
                 ProbeReport& report) {
    uint8_t reply[128] = {};
    CScsiPort& port = exchange.Port();
    if (!ProbeTimedExchange(
            exchange, "Sample Header Request",
            [&] { return SendSampleHeaderRequest(port, report.writeNumber); }, reply, sizeof reply,
            report.headerBack))
        return;
    SmdiSampleHeader h;
    std::string error;
    if (report.headerBack.code != SMDIM_SAMPLEHEADER ||
        !ParseSampleHeaderReply(reply, sizeof reply, h, error)) {
        report.differences.push_back("header: no Sample Header came back" +
                                     (error.empty() ? "" : " (" + error + ")"));
        return;
    }
    Compare<uint32_t>(report, "bits", 16, h.bits);
    Compare<uint32_t>(report, "channels", 1, h.channels);
    Compare<uint32_t>(report, "rate", tone.rate, h.Rate());
    Compare<uint32_t>(report, "length", uint32_t(tone.frames.size()) + kAppendedFrames, h.length);
    Compare<uint32_t>(report, "loop start", tone.loopStart, h.loopStart);
    Compare<uint32_t>(report, "loop end", tone.loopEnd, h.loopEnd);
    Compare<uint32_t>(report, "loop control", 0, h.loopControl);
    Compare<int>(report, "root key", tone.rootKey, h.rootKey);
    Compare<int>(report, "fine tune", tone.fineCents, h.fineCents);
    // A sampler that held nothing gave no packet length yet: the test sample's own transfer asks.
    if (report.packetAcknowledged == 0) ProbePacketLength(exchange, report.writeNumber, longPacket, report);
    report.nameBack = h.name;
    if (h.name != tone.name)
        report.differences.push_back("name: sent \"" + tone.name + "\", read back \"" + h.name + "\"");
}

// The test sample received back into the folder and its audio compared, frame by frame.
void CheckAudio(CSamplerConversation& exchange, const ProbeTone& tone, const std::string& folder,
                ProbeReport& report) {
    ReceiveOptions options;
    options.folder = folder;
    options.overwrite = true;
    const ReceiveResult received = ReceiveSamples(exchange, {report.writeNumber}, options, {});
    if (received.received.empty()) {
        report.differences.push_back("audio: not received (" + received.result.message + ")");
        return;
    }
    CWaveFile wave;
    if (wave.Open(received.received.front().path) != 0 || wave.BitsPerSample() != 16 ||
        wave.Channels() != 1) {
        report.differences.push_back("audio: the received file could not be read");
        return;
    }
    const uint32_t frames = wave.DataSize() / 2;
    report.framesBack = frames;
    std::vector<int16_t> back(frames);
    std::memcpy(back.data(), wave.m_pCursor, size_t(frames) * 2); // 16-bit little-endian, as the host's
    report.audioBitExact = back == tone.frames;
    if (!report.audioBitExact) {
        size_t at = 0;
        while (at < back.size() && at < tone.frames.size() && back[at] == tone.frames[at])
            ++at;
        report.differences.push_back("audio: " + std::to_string(tone.frames.size()) + " frames sent, " +
                                     std::to_string(frames) + " received, the first difference at frame " +
                                     std::to_string(at));
    }
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(received.received.front().path), ignored);
}

// Deletes the test sample, with Cancel no longer heard, and checks that the number is empty again.
void RemoveTestTone(IScsiPortHolder& ports, CSamplerSearch& search, ProbeReport& report) {
    const std::string number = std::to_string(report.writeNumber);
    CScsiPort* port = ports.GetScsiPort();
    if (port == nullptr || !search.IsSamplerIdentified(*port)) {
        report.leftBehind =
            "sample " + number + " may still hold the test tone: the sampler is no longer identified";
        return;
    }
    const CancelToken none;
    const DeleteResult deleted = DeleteSamples(*port, search, {report.writeNumber}, {}, none);
    report.deleted = !deleted.deleted.empty();
    CSamplerConversation exchange(*port, search, none);
    SamplerResult opened;
    ProbeExchange gone;
    uint8_t reply[128] = {};
    uint16_t rejection = 0, rejectionSub = 0;
    report.goneChecked =
        exchange.Open(opened) &&
        ProbeTimedExchange(
            exchange, "Sample Header Request",
            [&] { return SendSampleHeaderRequest(*port, report.writeNumber); }, reply, sizeof reply, gone) &&
        gone.code == SMDIM_MESSAGEREJECT && ParseRejectReply(reply, sizeof reply, rejection, rejectionSub) &&
        rejection == 0x0020 && rejectionSub == 0x0002;
    if (!report.goneChecked)
        report.leftBehind = "sample " + number + " may still hold the test tone" +
                            (deleted.result.message.empty() ? std::string() : ": " + deleted.result.message);
}

} // namespace

ProbeTone MakeProbeTone() {
    ProbeTone tone;
    // 0.3 s of 441 Hz: 50 frames a period, so the loop of 5000 frames holds whole periods.
    tone.frames.resize(6615);
    for (size_t i = 0; i < tone.frames.size(); ++i)
        tone.frames[i] =
            int16_t(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * double(i % 50) / 50.0)));
    return tone;
}

void ProbeWriteTestTone(IScsiPortHolder& ports, CSamplerSearch& search, const ProbeOptions& options,
                        const std::string& folder, const ProbeProgress& progress, const CancelToken& cancel,
                        ProbeReport& report) {
    const uint32_t n = report.writeNumber;
    const std::string number = std::to_string(n);
    auto stop = [&](ProbeEnd end, const std::string& message) {
        report.end = end;
        report.message = message;
    };
    const uint32_t lowest = std::max<uint32_t>(report.firstNumber, 1);
    if (n < lowest || n > report.lastNumber) {
        stop(ProbeEnd::Refused, "Sample number " + number + " is outside the numbers the sampler holds (" +
                                    std::to_string(lowest) + " to " + std::to_string(report.lastNumber) +
                                    "); nothing was written.");
        return;
    }
    const auto held = std::find(report.held.begin(), report.held.end(), n);
    if (held != report.held.end()) {
        stop(ProbeEnd::Refused, "Sample number " + number + " holds \"" +
                                    report.heldNames[size_t(held - report.held.begin())] +
                                    "\"; the probe writes only to a number that holds no sample.");
        return;
    }
    const ProbeTone tone = MakeProbeTone();
    report.framesSent = uint32_t(tone.frames.size());
    report.nameSent = tone.name;
    const std::string path = folder + "/probe tone.wav";
    if (!WriteToneFile(tone, path)) {
        stop(ProbeEnd::Failed, "The test tone could not be written to " + path + ".");
        return;
    }
    if (progress) progress("Sending the test tone to sample " + number);
    const BatchResult first = SendTone(ports, search, path, n, 10, cancel);
    if (first.outcome == BatchOutcome::Completed) {
        report.written = true;
        CScsiPort* port = ports.GetScsiPort();
        CSamplerConversation exchange(*port, search, cancel);
        SamplerResult opened;
        if (progress) progress("Reading the test tone back");
        if (exchange.Open(opened)) {
            CheckHeader(exchange, tone, options.longPacket, report);
            if (!exchange.Cancelled()) CheckAudio(exchange, tone, folder, report);
        }
        for (int pause : options.pausesMs) {
            if (cancel.IsCancelled()) break;
            if (progress) progress("Sending the test tone at a pause of " + std::to_string(pause) + " ms");
            ProbeSendTime timed;
            timed.pauseMs = pause;
            const auto start = std::chrono::steady_clock::now();
            const BatchResult again = SendTone(ports, search, path, n, pause, cancel);
            timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            timed.sent = again.outcome == BatchOutcome::Completed;
            if (timed.sent && timed.seconds > 0)
                timed.bytesPerSecond = double(tone.frames.size() + kAppendedFrames) * 2 / timed.seconds;
            if (!timed.sent) timed.error = again.message;
            report.sendTimes.push_back(timed);
        }
    } else if (first.outcome == BatchOutcome::Cancelled) {
        stop(ProbeEnd::Cancelled, "Cancelled while the test tone was sent.");
    } else {
        stop(ProbeEnd::Failed, "The test tone was not sent: " + first.message);
    }
    if (cancel.IsCancelled() && report.end == ProbeEnd::Completed) stop(ProbeEnd::Cancelled, "Cancelled.");
    if (progress) progress("Deleting the test tone");
    RemoveTestTone(ports, search, report);
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(path), ignored);
}
