// Hostile MIDI byte streams: through the reader, every decoder, the emulated sampler's MIDI side, and the
// host's range edit and identification reading the bytes as the sampler's answers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "emulator/CEmulatedBus.h"
#include "midi/MidiStreamReader.h"
#include "midi/SamplerIdentity.h"
#include "midi/SdsMessages.h"
#include "midi/YamahaParameterMessages.h"
#include "midilink/CMidiLink.h"
#include "midilink/MidiIdentify.h"
#include "midilink/SampleRangeEdit.h"
#include "midilink/SdsTransfer.h"

namespace {

void Decoders(const uint8_t* data, size_t size) {
    CMidiStreamReader reader;
    // Fed in uneven pieces, as a port hands them over.
    for (size_t pos = 0; pos < size;) {
        const size_t piece = std::min<size_t>(size - pos, 1 + data[pos] % 7);
        reader.Feed(data + pos, piece);
        pos += piece;
    }
    MidiEvent event;
    while (reader.Next(event)) {
        const auto& m = event.bytes;
        yamaha::ParameterChange change;
        yamaha::ParameterRequest request;
        IdentityReply identity;
        sds::DumpHeader header;
        sds::DataPacket packet;
        uint8_t a = 0, b = 0, c = 0;
        uint16_t n = 0, l = 0;
        yamaha::DecodeParameterChange(m, change);
        yamaha::DecodeParameterRequest(m, request);
        DecodeIdentityReply(m, identity);
        IsIdentityRequest(m, a);
        sds::DecodeDumpHeader(m, header);
        if (sds::DecodeDataPacket(m, packet)) {
            int16_t words[40];
            sds::UnpackWords16(packet.data, 40, words);
        }
        sds::DecodeHandshake(m, a, b, c);
        sds::DecodeDumpRequest(m, a, n);
        sds::DecodeLoopRequest(m, a, n, l);
    }
}

// The bytes as what arrives from the computer at the emulated sampler.
void Emulator(const uint8_t* data, size_t size) {
    std::string error;
    auto bus = CEmulatedBus::Create((size & 1) ? "0:5=A4000+crossing=clamp" : "0:5=A5000+replyselect", error);
    if (!bus) return;
    CEmulatedSampler* sampler = bus->FirstSampler();
    EmulatedSample s;
    s.number = 1;
    s.bits = 16;
    s.channels = 1;
    s.period = 22675;
    s.length = 64;
    s.loopEnd = 63;
    s.loopControl = 1;
    s.name = "PIANO C3";
    s.words.assign(64, 0);
    sampler->SetStoredSamples({s});
    (void)sampler->MidiExchange(data, size);
}

// The bytes as what the sampler answers the host.
class ScriptedPort : public IMidiConnection {
  public:
    ScriptedPort(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Write(const uint8_t*, size_t, std::string&) override { return true; }
    int Read(uint8_t* buffer, size_t max, int, std::string&) override {
        const size_t n = std::min({max, m_size - m_pos, size_t(1 + (m_pos * 7) % 61)});
        std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return int(n);
    }
    bool AnswersAtOnce() const override { return true; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void Host(const uint8_t* data, size_t size) {
    ScriptedPort port(data, size);
    CMidiLink link(port, 0);
    (void)IdentifyOverMidi(link, 0);
    CancelToken cancel;
    RangeWanted w;
    w.name = "PIANO C3";
    w.low = 48;
    w.high = 72;
    (void)SetSampleRanges(link, MidiSamplerModel::A4000, {w}, cancel, 0);
    // The rest of the bytes as a sampler's answers to a dump request, then to a dump sent to it.
    SdsTiming timing;
    timing.headerWaitMs = timing.packetWaitMs = timing.openLoopPauseMs = timing.waitHoldMs = 0;
    SdsSample sample;
    (void)ReceiveSds(link, 1, sample, cancel, {}, timing);
    sample.words.assign(100, 0);
    sample.number = 2;
    (void)SendSds(link, sample, cancel, {}, timing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] % 3) {
    case 0:
        Decoders(data + 1, size - 1);
        break;
    case 1:
        Emulator(data + 1, size - 1);
        break;
    default:
        Host(data + 1, size - 1);
        break;
    }
    return 0;
}
