#include "memory/SampleReceive.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/Utf8Path.h"
#include "conversation/CSamplerConversation.h"
#include "memory/CReceivedWaveFile.h"
#include "samples/SampleLoop.h"
#include "scsi/CScsiPort.h"
#include "smdi/SmdiCodes.h"
#include "smdi/SmdiPort.h"

namespace {

class CReceiver {
  public:
    CReceiver(CSamplerConversation& exchange, const ReceiveOptions& options, const MemoryProgress& progress,
              ReceiveResult& out)
        : m_exchange(exchange), m_port(exchange.Port()), m_options(options), m_progress(progress), m_out(out),
          m_start(std::chrono::steady_clock::now()) {
        m_packetLength = options.packetLength == 0 ? kReceivePacketLength : options.packetLength & ~1u;
        m_buffer.resize(kSmdiHeaderLength + 3 + m_packetLength);
    }

    // false: the whole call ends (m_out.result says why); true: go on with the next number.
    bool Receive(uint32_t number, int32_t item, int32_t items);
    // A file of that name was left as it was: replacing is what the user can allow.
    bool SawExisting() const { return m_sawExisting; }

  private:
    bool Fail(SamplerError error, const std::string& text, uint32_t code = 0) {
        m_out.result.Fail(error, text, code);
        return false;
    }
    // The number is left out and the others go on; the sampler's procedure is ended properly.
    bool Skip(uint32_t number, const char* code, const std::string& text, bool abort) {
        if (abort) m_exchange.Abort();
        m_out.skipped.push_back(text);
        m_out.skippedNumbers.push_back({number, code});
        return true;
    }
    bool FileFailed(WaveFileError error, uint32_t number, const std::string& why, bool abort);
    void Report();

    // The steps of one sample: On to the next, or the sample is over and the call goes on with the next
    // number (NextNumber) or ends (Stop).
    enum class Step { On, NextNumber, Stop };
    static Step Ended(bool goOn) { return goOn ? Step::NextNumber : Step::Stop; }
    Step ReadHeader(uint32_t number, SmdiSampleHeader& header);
    Step CheckHeader(uint32_t number, SmdiSampleHeader& header);
    bool BeginTransfer(uint32_t number, uint32_t& length);
    bool ReadPacket(uint32_t number, uint32_t packet, uint32_t length, uint64_t received, uint64_t total,
                    uint32_t& offset, uint32_t& bytes);
    bool ReceiveData(uint32_t number, uint32_t length, CReceivedWaveFile& file);

    CSamplerConversation& m_exchange;
    CScsiPort& m_port;
    const ReceiveOptions& m_options;
    const MemoryProgress& m_progress;
    ReceiveResult& m_out;
    std::chrono::steady_clock::time_point m_start;
    uint32_t m_packetLength = 0;
    std::vector<uint8_t> m_buffer;
    // Item and packet counts start again with each sample, while bytesDone and bytesTotal run on
    // through the call.
    OperationProgress m_state;
    bool m_sawExisting = false;
};

void CReceiver::Report() {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    m_state.MeasureRate(seconds);
    if (m_progress) m_progress(m_state);
}

bool CReceiver::FileFailed(WaveFileError error, uint32_t number, const std::string& why, bool abort) {
    switch (error) {
    case WaveFileError::Exists:
        m_sawExisting = true;
        [[fallthrough]];
    case WaveFileError::NotAFile:
    case WaveFileError::TooLong:
    case WaveFileError::NameTooLong:
        // That name's or that sample's problem only.
        return Skip(number, error == WaveFileError::Exists ? "exists" : "not-written",
                    "Sample " + std::to_string(number) + ": " + why + ".", abort);
    case WaveFileError::None:
        return true;
    case WaveFileError::Folder:
    case WaveFileError::Write:
    case WaveFileError::Incomplete:
        break;
    }
    if (abort) m_exchange.Abort();
    // A folder that cannot be written to fails every other sample too.
    return Fail(SamplerError::FileWrite,
                "Cannot receive sample " + std::to_string(number) + ": " + why + ".");
}

// The header the sampler holds for the number; NextNumber for a number that holds no sample.
CReceiver::Step CReceiver::ReadHeader(uint32_t number, SmdiSampleHeader& header) {
    const std::string sample = "sample " + std::to_string(number);
    uint8_t* reply = m_buffer.data();
    const uint32_t capacity = uint32_t(m_buffer.size());
    uint32_t code = 0;
    if (!m_exchange.Exchange(
            "Sample Header Request", [&] { return SendSampleHeaderRequest(m_port, number); }, reply, capacity,
            code, m_out.result))
        return Step::Stop;
    if (code == SMDIM_MESSAGEREJECT) {
        SamplerResult rejected;
        m_exchange.Unexpected("Sample Header Request for " + sample, code, reply, capacity,
                              SamplerRequest::Reads, rejected);
        // An empty or missing number is that number's problem only.
        if (rejected.error == SamplerError::WrongNumber)
            return Ended(Skip(number, "empty",
                              "Number " + std::to_string(number) + " holds no sample: " +
                                  RejectionText(rejected.rejection, rejected.rejectionSub) +
                                  "; nothing was written for it.",
                              false));
        m_out.result = rejected;
        return Step::Stop;
    }
    if (code != SMDIM_SAMPLEHEADER) {
        m_exchange.Unexpected("Sample Header Request for " + sample, code, reply, capacity,
                              SamplerRequest::Reads, m_out.result);
        return Step::Stop;
    }
    std::string why;
    if (!ParseSampleHeaderReply(reply, capacity, header, why) || header.number != number) {
        if (why.empty()) why = "it carries number " + std::to_string(header.number);
        m_exchange.Abort();
        return Ended(Fail(SamplerError::BadReply,
                          "The sampler's Sample Header for " + sample + " cannot be read: " + why + ".",
                          code));
    }
    return Step::On;
}

// A sample a WAV file of ours cannot hold is left out; a loop that does not fit is mended and said.
CReceiver::Step CReceiver::CheckHeader(uint32_t number, SmdiSampleHeader& header) {
    if (header.bits != 16 || (header.channels != 1 && header.channels != 2) || header.periodNs == 0)
        return Ended(Skip(number, "format",
                          "Sample " + std::to_string(number) + " (\"" + header.name + "\") has " +
                              std::to_string(header.bits) + " bits per word, " +
                              std::to_string(header.channels) + " channel(s) and a period of " +
                              std::to_string(header.periodNs) +
                              " ns; Kestrova receives 16-bit mono or stereo samples only, so nothing was "
                              "written for it.",
                          true));
    if (header.length == 0)
        return Ended(Skip(number, "empty",
                          "Sample " + std::to_string(number) + " (\"" + header.name +
                              "\") holds no audio (0 frames); nothing was written for it.",
                          true));
    // Loop points count frames from 0 and the end is the loop's last frame. One past the last frame is
    // the common way of writing a loop to the end; a loop that runs further is written ending at the last
    // frame; one that starts after its end or past the sample is no loop at all. Either is said.
    if (header.loopControl == 0 && header.loopEnd == header.length && header.loopStart < header.length)
        header.loopEnd = header.length - 1;
    if (header.loopControl != 0 || (header.loopEnd <= header.length && header.loopStart <= header.loopEnd))
        return Step::On;
    std::string note = "Sample " + std::to_string(number) + " (\"" + header.name + "\"): its loop " +
                       std::to_string(header.loopStart) + " to " + std::to_string(header.loopEnd) +
                       " does not fit its " + std::to_string(header.length) + " frames; ";
    LoopPoints loop{header.loopStart, header.loopEnd};
    ClampLoopEnd(loop, header.length);
    header.loopEnd = loop.end;
    if (header.loopStart > header.loopEnd || header.loopEnd >= header.length) {
        header.loopControl = 1; // as an unlooped sample is sent: over the whole sample
        header.loopStart = 0;
        header.loopEnd = header.length;
        note += "the file holds no loop.";
    } else {
        note += "the file holds the loop " + std::to_string(header.loopStart) + " to " +
                std::to_string(header.loopEnd) + ".";
    }
    m_out.notes.push_back(note);
    return Step::On;
}

// The packet length the sampler acknowledged for the number; false when it did not.
bool CReceiver::BeginTransfer(uint32_t number, uint32_t& length) {
    uint8_t* reply = m_buffer.data();
    const uint32_t capacity = uint32_t(m_buffer.size());
    uint32_t code = 0;
    if (!m_exchange.Exchange(
            "Begin Sample Transfer", [&] { return SendBeginSampleTransfer(m_port, number, m_packetLength); },
            reply, capacity, code, m_out.result))
        return false;
    const std::string sample = "sample " + std::to_string(number);
    if (code != SMDIM_TRANSFERACKNOWLEDGE) {
        m_exchange.Unexpected("Begin Sample Transfer for " + sample, code, reply, capacity,
                              SamplerRequest::InProcedure, m_out.result);
        return false;
    }
    uint32_t number2 = 0;
    if (!SmdiReplyField24(reply, capacity, 11, number2) || !SmdiReplyField24(reply, capacity, 14, length) ||
        number2 != number || length < 2 || length > m_packetLength || (length & 1) != 0) {
        m_exchange.Abort();
        return Fail(SamplerError::BadReply,
                    "The sampler acknowledged the transfer of " + sample + " with number " +
                        std::to_string(number2) + " and a packet length of " + std::to_string(length) +
                        " bytes (at most " + std::to_string(m_packetLength) + ", even, was asked for).",
                    code);
    }
    return true;
}

// One Data Packet after `received` of `total` bytes: where its bytes lie in the buffer and how many.
bool CReceiver::ReadPacket(uint32_t number, uint32_t packet, uint32_t length, uint64_t received,
                           uint64_t total, uint32_t& offset, uint32_t& bytes) {
    uint8_t* reply = m_buffer.data();
    // The port clears the whole buffer before each RECEIVE: no larger than a packet can be.
    const uint32_t packetCapacity = kSmdiHeaderLength + 3 + length;
    uint32_t code = 0;
    if (!m_exchange.Exchange(
            "Send Next Packet", [&] { return SendNextPacketRequest(m_port, packet); }, reply, packetCapacity,
            code, m_out.result))
        return false;
    const std::string sample = "sample " + std::to_string(number);
    const std::string at =
        " of " + sample + " after " + std::to_string(received) + " of " + std::to_string(total) + " bytes";
    if (code == SMDIM_ENDOFPROCEDURE)
        return Fail(SamplerError::EndedEarly,
                    "The sampler ended the data" + at + ": the sample arrived short and nothing was kept.",
                    code);
    if (code != SMDIM_DATAPACKET) {
        m_exchange.Unexpected("Send Next Packet " + std::to_string(packet) + at, code, reply, packetCapacity,
                              SamplerRequest::InProcedure, m_out.result);
        m_exchange.Abort();
        return false;
    }
    uint32_t got = 0;
    std::string why;
    if (!ParseDataPacketReply(reply, packetCapacity, got, offset, bytes, why)) {
        m_exchange.Abort();
        std::string text = "The sampler's Data Packet " + std::to_string(packet) + at;
        text += " cannot be read: " + why + "; nothing was kept.";
        return Fail(SamplerError::BadReply, text, code);
    }
    if (got != packet) {
        m_exchange.Abort();
        return Fail(SamplerError::BadReply,
                    "The sampler sent Data Packet " + std::to_string(got) + " where packet " +
                        std::to_string(packet) + " was asked for (" + sample + ", after " +
                        std::to_string(received) + " of " + std::to_string(total) +
                        " bytes); nothing was kept.",
                    code);
    }
    if (bytes > length || bytes > total - received) {
        m_exchange.Abort();
        return Fail(SamplerError::BadReply,
                    "The sampler's Data Packet " + std::to_string(packet) + at + " carries " +
                        std::to_string(bytes) + " bytes, more than " +
                        (bytes > length ? "the acknowledged packet length" : "the header announced") +
                        "; nothing was kept.",
                    code);
    }
    return true;
}

bool CReceiver::ReceiveData(uint32_t number, uint32_t length, CReceivedWaveFile& file) {
    const uint64_t total = file.DataBytes();
    m_state.packetCount = int32_t((total + length - 1) / length);
    uint64_t received = 0;
    for (uint32_t packet = 0; received < total; packet = (packet + 1) & 0xFFFFFF) {
        if (m_exchange.Cancelled()) {
            m_exchange.Abort();
            m_out.result.outcome = SamplerOutcome::Cancelled;
            return false;
        }
        uint32_t offset = 0, bytes = 0;
        if (!ReadPacket(number, packet, length, received, total, offset, bytes)) return false;
        std::string why;
        const WaveFileError fileError = file.Append(m_buffer.data() + offset, bytes, why);
        if (fileError != WaveFileError::None) return FileFailed(fileError, number, why, true);
        received += bytes;
        m_state.bytesDone += bytes;
        ++m_state.packet;
        Report();
    }
    return true;
}

bool CReceiver::Receive(uint32_t number, int32_t item, int32_t items) {
    m_state.item = item;
    m_state.itemCount = items;
    m_state.packet = 0;
    m_state.packetCount = 0;
    Report();

    SmdiSampleHeader header;
    if (const Step step = ReadHeader(number, header); step != Step::On) return step == Step::NextNumber;
    if (const Step step = CheckHeader(number, header); step != Step::On) return step == Step::NextNumber;
    const std::string path =
        Utf8FromPath(PathFromUtf8(m_options.folder) / PathFromUtf8(ReceivedFileName(number, header.name)));
    CReceivedWaveFile file;
    std::string why;
    WaveFileError fileError = file.Create(path, header, m_options.overwrite, why);
    if (fileError != WaveFileError::None) return FileFailed(fileError, number, why, true);
    m_state.bytesTotal += file.DataBytes();
    uint32_t length = 0;
    if (!BeginTransfer(number, length) || !ReceiveData(number, length, file)) return false;
    fileError = file.Commit(why);
    if (fileError != WaveFileError::None) return FileFailed(fileError, number, why, false);
    m_out.received.push_back(ReceivedSample{header, path});
    return true;
}

} // namespace

ReceiveResult ReceiveSamples(CSamplerConversation& exchange, const std::vector<uint32_t>& numbers,
                             const ReceiveOptions& options, const MemoryProgress& progress) {
    ReceiveResult out;
    std::error_code ec;
    if (!std::filesystem::is_directory(PathFromUtf8(options.folder), ec)) {
        out.result.Fail(SamplerError::FolderMissing,
                        "The folder " + options.folder + " does not exist, so nothing was received.");
        return out;
    }
    if (!exchange.Open(out.result)) return out;
    CReceiver receiver(exchange, options, progress, out);
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (exchange.Cancelled()) {
            out.result.outcome = SamplerOutcome::Cancelled;
            return out;
        }
        if (!receiver.Receive(numbers[i], int32_t(i + 1), int32_t(numbers.size()))) return out;
    }
    if (!out.skipped.empty()) {
        out.result.Fail(SamplerError::Partial, std::to_string(out.received.size()) + " of " +
                                                   std::to_string(numbers.size()) +
                                                   " sample(s) received; the others were not:");
        // Files left as they were are the one part the user can change.
        if (receiver.SawExisting()) out.result.advice = SamplerAdvice::AllowReplace;
        for (const auto& line : out.skipped)
            out.result.message += "\n" + line;
    }
    return out;
}

ReceiveResult ReceiveSamples(CScsiPort& port, CSamplerSearch& search, const std::vector<uint32_t>& numbers,
                             const ReceiveOptions& options, const MemoryProgress& progress,
                             const CancelToken& cancel) {
    CSamplerConversation exchange(port, search, cancel); // sends nothing until it is opened
    return ReceiveSamples(exchange, numbers, options, progress);
}
