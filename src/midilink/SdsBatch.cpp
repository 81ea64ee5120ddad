#include "midilink/SdsBatch.h"

#include <algorithm>

#include "base/ByteOrder.h"
#include "midi/SdsMessages.h"
#include "samples/CWaveFile.h"
#include "transfer/TransferTexts.h"

SdsEntryRead SdsSampleFromEntry(const SampleEntry& e, SdsSample& out) {
    if (e.m_nChannels != 1) return SdsEntryRead::NotMono;
    CWaveFile file;
    if (file.Open(e.SendPath()) != 0) return SdsEntryRead::CannotOpen;
    // The audio as the list holds it, without the zero tail a SCSI transfer appends.
    const uint64_t words = uint64_t(e.m_nFrames) >= e.m_nPadWords ? uint64_t(e.m_nFrames) - e.m_nPadWords : 0;
    if (file.Channels() != 1 || file.BitsPerSample() != 16 || file.m_pCursor == nullptr ||
        uint64_t(file.DataSize()) / 2 < words || words == 0)
        return SdsEntryRead::Changed;
    if (words > sds::kMax21) return SdsEntryRead::TooLong;
    out.words.resize(size_t(words));
    for (size_t i = 0; i < out.words.size(); ++i)
        out.words[i] = int16_t(GetLe16(file.m_pCursor + 2 * i));
    out.rate = e.m_nSampleRate;
    out.looped = e.m_nLoopMode == 0 && e.m_nLoopStart <= e.m_nLoopEnd && e.m_nLoopEnd < words;
    out.loopStart = out.looped ? e.m_nLoopStart : 0;
    out.loopEnd = out.looped ? e.m_nLoopEnd : 0;
    return SdsEntryRead::Read;
}

std::string SdsEntryProblem(SdsEntryRead read, const SampleEntry& e) {
    switch (read) {
    case SdsEntryRead::Read:
        break;
    case SdsEntryRead::NotMono:
        return e.m_strName + ": SDS carries one channel; mix it down to mono first, or send it over SCSI";
    case SdsEntryRead::CannotOpen:
        return TransferTexts::CannotOpenFile(e.SendPath());
    case SdsEntryRead::Changed:
        return TransferTexts::FileChanged(e.SendPath());
    case SdsEntryRead::TooLong:
        return e.m_strName + ": longer than SDS can describe (2097151 words, about 47 s at 44.1 kHz)";
    }
    return {};
}

double SdsSeconds(const std::list<SampleEntry>& entries, int pauseMs) {
    uint64_t words = 0;
    for (const auto& e : entries)
        words += uint64_t(e.m_nFrames) * e.m_nChannels;
    return sds::TransferSeconds(words, 16, pauseMs);
}

namespace {

// The batch's progress in the terms of the page's bars; time left at MIDI speed, not measured.
class CSdsProgress {
  public:
    CSdsProgress(ITransferObserver& observer, const std::vector<SampleEntry>& entries)
        : m_observer(observer), m_count(int32_t(entries.size())) {
        for (const auto& e : entries)
            m_total += uint64_t(e.m_nFrames) * 2;
    }
    void Start(const SampleEntry& e, size_t words) {
        m_name = e.m_strName;
        m_packets = int32_t((words + sds::WordsPerPacket(16) - 1) / sds::WordsPerPacket(16));
        Report(0, true);
    }
    void Report(uint64_t wordsDone, bool newSample = false) {
        TransferProgress p;
        OperationProgress& op = p.progress;
        op.item = std::min(m_done + 1, m_count);
        op.itemCount = m_count;
        op.packet = int32_t(wordsDone / sds::WordsPerPacket(16));
        if (wordsDone % sds::WordsPerPacket(16) != 0) ++op.packet;
        op.packetCount = m_packets;
        op.bytesDone = std::min(m_total, m_before + wordsDone * 2);
        op.bytesTotal = m_total;
        op.secondsLeft = sds::TransferSeconds((m_total - op.bytesDone) / 2, 16, 0);
        p.packetKnown = true;
        p.packetNumber = op.packet;
        p.name = m_name;
        p.packetPos = op.packet;
        p.samplesDone = m_done;
        p.newSample = newSample;
        m_observer.OnProgress(p);
    }
    void Finished(const SampleEntry& e) {
        ++m_done;
        m_before += uint64_t(e.m_nFrames) * 2;
        Report(0);
    }

  private:
    ITransferObserver& m_observer;
    int32_t m_count = 0;
    int32_t m_done = 0;
    int32_t m_packets = 0;
    uint64_t m_total = 0;
    uint64_t m_before = 0;
    std::string m_name;
};

BatchResult Refuse(ITransferObserver& observer, BatchResult result, const std::string& text) {
    result.outcome = BatchOutcome::Refused;
    result.message = text;
    observer.OnStateChanged(TransferState::Idle);
    observer.OnMessage({text, SamplerError::None, SamplerAdvice::None});
    observer.OnBatchEnded(result);
    return result;
}

} // namespace

BatchResult RunSdsBatch(const SdsBatchRequest& request, const std::vector<SampleEntry>& entries,
                        ITransferObserver& observer, const CancelToken& cancel,
                        const std::function<void(const SdsSampleSent&)>& onSent,
                        const std::function<void(BatchResult&)>& atEnd) {
    BatchResult result;
    result.remaining = int(entries.size());
    result.startNumber = request.firstNumber;
    observer.OnStateChanged(TransferState::Locked);
    if (entries.empty()) return Refuse(observer, result, TransferTexts::NothingToSend());
    if (request.firstNumber < 1 || request.firstNumber - 1 + int(entries.size()) > kSdsHighestNumber)
        return Refuse(observer, result,
                      "SDS numbers samples 1 to 16384: the list does not fit from " +
                          std::to_string(request.firstNumber));
    // Every entry is read before anything goes: a batch SDS cannot carry stops before it starts.
    for (const auto& e : entries) {
        SdsSample probe;
        if (const SdsEntryRead read = SdsSampleFromEntry(e, probe); read != SdsEntryRead::Read)
            return Refuse(observer, result, "Nothing was sent: " + SdsEntryProblem(read, e));
    }
    MidiSamplerLink cable;
    std::string error;
    if (request.ports == nullptr ||
        OpenMidiSampler(*request.ports, request.sampler.port, request.sampler.device, request.sampler.model,
                        cable, error) != MidiSamplerFound::Identified)
        return Refuse(observer, result, "Nothing was sent: " + (error.empty() ? "no MIDI ports" : error));

    observer.OnStateChanged(TransferState::Sending);
    CSdsProgress progress(observer, entries);
    int number = request.firstNumber;
    for (const auto& e : entries) {
        if (cancel.IsCancelled()) {
            result.outcome = BatchOutcome::Cancelled;
            break;
        }
        SdsSample sample;
        SdsEntryRead read = SdsSampleFromEntry(e, sample);
        if (read != SdsEntryRead::Read) {
            result.outcome = BatchOutcome::Failed;
            result.message = SdsEntryProblem(read, e);
            break;
        }
        sample.number = uint16_t(number - 1);
        progress.Start(e, sample.words.size());
        const SdsResult r = SendSds(
            *cable.link, sample, cancel, [&](uint64_t done, uint64_t) { progress.Report(done); },
            request.timing);
        if (r.outcome != SdsOutcome::Completed) {
            result.outcome =
                r.outcome == SdsOutcome::Cancelled ? BatchOutcome::Cancelled : BatchOutcome::Failed;
            if (r.outcome == SdsOutcome::Failed) result.message = e.m_strName + ": " + r.message;
            break;
        }
        SdsSampleSent sent{{number, e.m_strName, e.m_strPath}, r.handshake, r.packets, r.resent};
        result.sent.push_back(sent.sample);
        --result.remaining;
        if (onSent) onSent(sent);
        observer.OnSampleSent(sent.sample);
        progress.Finished(e);
        ++number;
    }
    if (result.outcome == BatchOutcome::None) result.outcome = BatchOutcome::Completed;
    if (atEnd) atEnd(result);
    if (result.outcome == BatchOutcome::Failed)
        observer.OnMessage({result.message, SamplerError::None, SamplerAdvice::None});
    observer.OnStateChanged(TransferState::Idle);
    observer.OnBatchEnded(result);
    return result;
}
