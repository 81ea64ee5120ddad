#include "pitch/PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/ByteOrder.h"
#include "pitch/Fft.h"
#include "pitch/PhysicalMemory.h"
#include "samples/CSampleList.h"
#include "samples/CWaveFile.h"
#include "samples/NoteNames.h"
#include "samples/SampleEntry.h"
#include "samples/SamplePitch.h"

namespace {

struct FreeDeleter {
    void operator()(Complex* p) const { std::free(p); }
};
using ComplexBuffer = std::unique_ptr<Complex[], FreeDeleter>;

// Uninitialised: every point is written before it is read. Null when the memory is not there.
ComplexBuffer AllocateComplex(uint64_t count) {
    return ComplexBuffer(static_cast<Complex*>(std::malloc(static_cast<size_t>(count) * sizeof(Complex))));
}

inline int16_t Word(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(GetLe16(p)));
}

// Mono mix of `frames` frames straight into the transform's input (natural order), zero-padded to n.
// Values past the readable data count as zero, so a short or truncated file never reads past the mapping.
void LoadMono(const uint8_t* data, uint64_t values, unsigned channels, uint64_t frames, Complex* y,
              uint64_t n) {
    const uint64_t whole = std::min(frames, values / channels);
    uint64_t i = 0;
    if (channels == 1) {
        for (; i < whole; ++i)
            y[i] = {static_cast<double>(Word(data + 2 * i)), 0.0};
    } else if (channels == 2) {
        for (; i < whole; ++i) {
            const double sum =
                static_cast<double>(Word(data + 4 * i)) + static_cast<double>(Word(data + 4 * i + 2));
            y[i] = {sum / 2.0, 0.0};
        }
    }
    for (; i < frames; ++i) {
        double sum = 0.0;
        for (unsigned c = 0; c < channels; ++c) {
            const uint64_t v = i * channels + c;
            if (v < values) sum += static_cast<double>(Word(data + 2 * v));
        }
        y[i] = {sum / static_cast<double>(channels), 0.0};
    }
    for (; i < n; ++i)
        y[i] = {0.0, 0.0};
}

// Lines searched: 1 up to the last line at or below 16000 Hz, and never past half the rate.
uint64_t SearchLimit(uint64_t n, uint32_t rate) {
    const double x = static_cast<double>(n) * -16000.0 / static_cast<double>(static_cast<int64_t>(rate));
    auto limit = static_cast<uint64_t>(1 - static_cast<int64_t>(x));
    if (n < limit) limit = n;
    // Lines above N/2 mirror the lower ones for real input; with the slightly short 2π of the twiddles the
    // mirror usually comes out a hair stronger and would report R - f (below 32 kHz). Stop at N/2.
    if (n / 2 + 1 < limit) limit = n / 2 + 1;
    return limit;
}

// The strongest line below `limit` over the spectrum at bit-reversed positions; the DC line is the starting
// maximum and ties keep the lower line, as a scan of lines 1, 2, ... that replaces only on "greater" would.
uint64_t StrongestLine(const Complex* y, int log2n, uint64_t limit) {
    const uint64_t n = uint64_t{1} << log2n;
    uint64_t best = 0;
    double maximum = y[0].re * y[0].re + y[0].im * y[0].im;
    auto consider = [&](uint64_t position) {
        const uint64_t line = ReverseLowBits(position, log2n);
        if (line >= limit) return;
        const double power = y[position].re * y[position].re + y[position].im * y[position].im;
        if (maximum < power || (power == maximum && line < best)) {
            best = line;
            maximum = power;
        }
    };
    // Lines below N/2 sit at even positions; line N/2 sits at position 1.
    for (uint64_t p = 2; p < n; p += 2)
        consider(p);
    if (n >= 2) consider(1);
    return best;
}

} // namespace

const char* PitchResultText(PitchResult result) {
    switch (result) {
    case PitchResult::kTuned:
        return "pitch detected; root key and fine tune set";
    case PitchResult::kNoEntry:
        return "no valid sample in that row; nothing changed";
    case PitchResult::kUnreadable:
        return "the WAV file cannot be read (missing, not a WAV file, or no channels); nothing changed";
    case PitchResult::kNoPitch:
        return "no pitch found (silence or only a DC offset); nothing changed";
    case PitchResult::kTooLong:
        return "the sample is too long to analyse in memory; nothing changed";
    }
    return "unknown result";
}

uint64_t PitchMemoryBudget() {
    const uint64_t physical = PhysicalMemoryBytes();
    return physical == 0 ? TransformBytes(kMaxTransformSize) : physical / 4;
}

PitchDetection AnalyzePitch(const SampleEntry& entry) {
    return AnalyzePitch(entry, PitchMemoryBudget());
}

PitchDetection AnalyzePitch(const SampleEntry& entry, uint64_t memoryBudget) {
    PitchDetection out;
    const unsigned channels = entry.m_nChannels;
    if (channels == 0) {
        out.result = PitchResult::kUnreadable;
        return out;
    }
    CWaveFile reader;
    if (reader.Open(entry.SendPath()) != 0) {
        out.result = PitchResult::kUnreadable;
        return out;
    }
    const uint32_t words =
        entry.m_nDataWords >= entry.m_nPadWords ? entry.m_nDataWords - entry.m_nPadWords : 0;
    const uint64_t frames = words / channels;
    const TransformSize size = TransformSizeFor(frames);
    out.transformSize = size.n;
    if (size.n > kMaxTransformSize || TransformBytes(size.n) > memoryBudget) {
        out.result = PitchResult::kTooLong;
        return out;
    }
    if (entry.m_nSampleRate == 0) {
        out.result = PitchResult::kNoPitch; // every line would lie at 0 Hz
        return out;
    }

    const ComplexBuffer spectrum = AllocateComplex(size.n);
    const ComplexBuffer twiddles = AllocateComplex(size.n >= 2 ? size.n / 2 : 1);
    if (!spectrum || !twiddles) {
        out.result = PitchResult::kTooLong;
        return out;
    }
    LoadMono(reader.m_pCursor, reader.DataSize() / 2, channels, frames, spectrum.get(), size.n);
    FillTwiddles(twiddles.get(), size.log2n);
    ForwardTransform(spectrum.get(), twiddles.get(), size.log2n);

    const uint32_t rate = entry.m_nSampleRate;
    out.line = StrongestLine(spectrum.get(), size.log2n, SearchLimit(size.n, rate));
    const auto r = static_cast<double>(static_cast<int64_t>(rate));
    out.frequency = r * static_cast<double>(out.line) / static_cast<double>(size.n);
    if (out.frequency < 2.0) {
        out.result = PitchResult::kNoPitch;
        return out;
    }
    out.match = FrequencyToNote(out.frequency);
    out.fineSteps = FineSteps(out.match.cents);
    out.result = PitchResult::kTuned;
    return out;
}

void ApplyPitch(SampleEntry& entry, const PitchDetection& detection, bool keepWideRange) {
    if (detection.result != PitchResult::kTuned) return;
    const auto key = static_cast<uint16_t>(detection.match.note);
    entry.m_nRootKey = key;
    if (!keepWideRange || entry.m_nLowKey == entry.m_nHighKey) {
        entry.m_nLowKey = key;
        entry.m_nHighKey = key;
    }
    entry.m_eRootSource = SampleEntry::RootSource::Tuned;
    entry.m_bEdited = true;
    NoteName(detection.match.note, entry.m_strRootName);
    entry.m_dFineCents = detection.match.cents;
    entry.m_nFineSteps = detection.fineSteps;
}

PitchResult DetectPitch(CSampleList& list, int row, bool keepWideRange) {
    for (SampleEntry& entry : list.m_sampleList) {
        if (entry.m_bValid == 0 || static_cast<int64_t>(entry.m_nNumber) != static_cast<int64_t>(row) + 1)
            continue;
        const PitchDetection detection = AnalyzePitch(entry);
        ApplyPitch(entry, detection, keepWideRange);
        return detection.result;
    }
    return PitchResult::kNoEntry;
}
