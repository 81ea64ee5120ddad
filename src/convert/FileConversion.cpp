#include "convert/FileConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/CancelToken.h"
#include "convert/ChannelLayout.h"
#include "convert/Dither.h"
#include "convert/Resampler.h"
#include "convert/SndfileSource.h"
#include "samples/FileNames.h"
#include "samples/SampleLoop.h"
#include "samples/WaveWriter.h"

namespace {

constexpr int64_t kBlockFrames = 16384;

void MixDownBlock(const float* in, size_t frames, int inChannels, const DownmixMatrix& m, float* out) {
    const size_t outs = size_t(m.m_nOutChannels);
    for (size_t f = 0; f < frames; ++f) {
        const float* s = in + f * size_t(inChannels);
        float* d = out + f * outs;
        for (size_t o = 0; o < outs; ++o)
            d[o] = 0.0f;
        for (size_t c = 0; c < size_t(inChannels); ++c)
            for (size_t o = 0; o < outs; ++o)
                d[o] += s[c] * m.m_weights[c * outs + o];
    }
}

// NaN and infinite values become silence before they reach the resampler, whose filter would spread one
// of them over milliseconds.
uint64_t ReplaceNonFinite(float* samples, size_t count) {
    uint64_t replaced = 0;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i])) {
            samples[i] = 0.0f;
            ++replaced;
        }
    return replaced;
}

ConversionOutcome Failed(ConversionOutcome out, const std::string& target, ConversionError error,
                         std::string problem) {
    std::remove(target.c_str());
    out.m_bDone = false;
    out.m_bCancelled = error == ConversionError::Cancelled;
    out.m_eError = error;
    out.m_strProblem = std::move(problem);
    return out;
}

// Read, made finite, mixed down and resampled: the float frames of the output, handed to a sink block by
// block. The same run measures the peak for normalising and makes the file.
class CFloatPipeline {
  public:
    using Sink = std::function<bool(const float* frames, size_t count)>;

    CFloatPipeline(CSndfileSource& source, const ConversionPlan& plan) : m_source(source), m_plan(plan) {
        const SourceFormat& f = source.Format();
        m_in.resize(size_t(kBlockFrames) * size_t(f.m_nChannels));
        if (plan.m_bMixDown) {
            // Averaging ignores the layout: 1/N for every channel, the low-frequency one included.
            m_matrix = MakeDownmix(plan.m_bAverage ? std::vector<Speaker>{} : f.m_layout, f.m_nChannels,
                                   plan.m_nOutChannels);
            m_mixed.resize(size_t(kBlockFrames) * size_t(plan.m_nOutChannels));
        }
    }

    bool Open(std::string& error) {
        if (m_plan.m_bResample &&
            !m_resampler.Open(m_source.Format().m_nRate, m_plan.m_nOutRate, m_plan.m_nOutChannels)) {
            error = m_resampler.Error();
            return false;
        }
        return true;
    }

    // One block; 0 at the end, < 0 when the source or the resampler failed (m_eError says which).
    int64_t Step(const Sink& sink) {
        const int64_t got = m_source.ReadFloat(m_in.data(), kBlockFrames);
        if (got < 0) {
            m_eError = ConversionError::ReadFailed;
            return -1;
        }
        if (got == 0) return Flush(sink) ? 0 : -1;
        const size_t frames = size_t(got);
        if (m_source.Format().m_bFloat)
            m_nNonFinite += ReplaceNonFinite(m_in.data(), frames * size_t(m_source.Format().m_nChannels));
        const float* block = m_in.data();
        if (m_plan.m_bMixDown) {
            MixDownBlock(block, frames, m_source.Format().m_nChannels, m_matrix, m_mixed.data());
            block = m_mixed.data();
        }
        if (m_plan.m_bResample) {
            m_resampled.clear();
            if (!m_resampler.Process(block, frames, m_resampled)) {
                m_eError = ConversionError::ResampleFailed;
                return -1;
            }
            if (!Give(sink, m_resampled.data(), m_resampled.size() / size_t(m_plan.m_nOutChannels)))
                return -1;
        } else if (!Give(sink, block, frames)) {
            return -1;
        }
        return got;
    }

    uint64_t NonFinite() const { return m_nNonFinite; }
    ConversionError Error() const { return m_eError; }
    const std::string& ResamplerError() const { return m_resampler.Error(); }

  private:
    bool Flush(const Sink& sink) {
        if (!m_plan.m_bResample) return true;
        m_resampled.clear();
        if (!m_resampler.Process(nullptr, 0, m_resampled)) {
            m_eError = ConversionError::ResampleFailed;
            return false;
        }
        return Give(sink, m_resampled.data(), m_resampled.size() / size_t(m_plan.m_nOutChannels));
    }
    bool Give(const Sink& sink, const float* frames, size_t count) {
        if (count == 0 || sink(frames, count)) return true;
        if (m_eError == ConversionError::None) m_eError = ConversionError::WriteFailed;
        return false;
    }

    CSndfileSource& m_source;
    const ConversionPlan& m_plan;
    DownmixMatrix m_matrix;
    CResampler m_resampler;
    std::vector<float> m_in;
    std::vector<float> m_mixed;
    std::vector<float> m_resampled;
    uint64_t m_nNonFinite = 0;
    ConversionError m_eError = ConversionError::None;
};

std::string WriteProblem(const CWaveWriter& writer) {
    return "cannot be converted: writing the converted file failed (" + writer.Error() + ")";
}

} // namespace

ConversionProbe ProbeConversion(const std::string& path, const ConvertSettings& settings) {
    ConversionProbe probe;
    CSndfileSource source;
    if (!source.Open(path)) {
        probe.m_strError = source.Error();
        return probe;
    }
    probe.m_bReadable = true;
    probe.m_source = source.Format();
    probe.m_plan = PlanConversion(probe.m_source, settings);
    return probe;
}

ConversionOutcome ConvertToWave16(const std::string& sourcePath, const std::string& target,
                                  const ConvertSettings& settings, const CancelToken* cancel,
                                  const ConversionProgress& progress) {
    ConversionOutcome out;
    CSndfileSource source;
    if (!source.Open(sourcePath))
        return Failed(out, target, ConversionError::Unreadable, "cannot be read: " + source.Error());
    out.m_source = source.Format();
    out.m_plan = PlanConversion(out.m_source, settings);
    const ConversionPlan& plan = out.m_plan;
    if (!plan.m_bPossible)
        return Failed(out, target, ConversionError::NotSendable, "cannot be sent: " + plan.m_strProblem);
    auto cancelled = [&] { return cancel && cancel->IsCancelled(); };

    const int outChannels = plan.m_nOutChannels;
    WaveFacts meta = source.Metadata(sourcePath);
    const uint64_t promised = out.m_source.m_nFrames;
    // Frames the file will have at the end; for sources whose length is only an estimate (lossy codecs)
    // or not known it is set from what was read.
    const bool exactLength = out.m_source.m_bLengthKnown && !out.m_source.m_bLossy;
    uint64_t wanted = exactLength ? plan.m_nOutFrames : UINT64_MAX;

    // Normalising down needs the peak of what would be written: a first run measures it.
    float gain = 1.0f;
    if (settings.m_bNormalise && plan.m_bDither) {
        CSndfileSource measured;
        if (!measured.Open(sourcePath))
            return Failed(out, target, ConversionError::Unreadable, "cannot be read: " + measured.Error());
        CFloatPipeline pipeline(measured, plan);
        std::string error;
        if (!pipeline.Open(error))
            return Failed(out, target, ConversionError::ResampleFailed, "cannot be resampled: " + error);
        float peak = 0.0f;
        const CFloatPipeline::Sink measure = [&peak, outChannels](const float* frames, size_t count) {
            for (size_t i = 0; i < count * size_t(outChannels); ++i)
                peak = std::max(peak, std::fabs(frames[i]));
            return true;
        };
        for (;;) {
            if (cancelled()) return Failed(out, target, ConversionError::Cancelled, "conversion cancelled");
            const int64_t got = pipeline.Step(measure);
            if (got < 0)
                return Failed(out, target, pipeline.Error(),
                              pipeline.Error() == ConversionError::ResampleFailed
                                  ? "cannot be resampled: " + pipeline.ResamplerError()
                                  : "cannot be read to the end: " + measured.Error());
            if (got == 0) break;
        }
        // One step below full scale: the dither then never reaches past it.
        if (peak > 32767.0f / 32768.0f) {
            gain = 32767.0f / 32768.0f / peak;
            out.m_warnings.m_dNormaliseDb = 20.0 * std::log10(double(gain));
        }
    }

    CWaveWriter writer;
    if (!writer.Open(target, plan.m_nOutRate, uint16_t(outChannels)))
        return Failed(out, target, ConversionError::WriteFailed,
                      "cannot be converted: the converted file cannot be written (" + writer.Error() + ")");
    // Noise of the file's own: one seed for every file would make their errors alike.
    CTpdfQuantizer quantizer(DitherSeed(sourcePath));
    quantizer.SetGain(gain);
    std::vector<int16_t> pcm;
    bool tooLarge = false;
    auto fits = [&](size_t frames) {
        if (FitsInWave(writer.FramesWritten() + frames, outChannels)) return true;
        tooLarge = true;
        return false;
    };
    auto emit = [&](const float* samples, size_t frames) -> bool {
        if (writer.FramesWritten() + frames > wanted) frames = size_t(wanted - writer.FramesWritten());
        if (!fits(frames)) return false;
        pcm.resize(frames * size_t(outChannels));
        quantizer.Quantize(samples, pcm.data(), pcm.size());
        return writer.Write(pcm.data(), frames);
    };
    auto tooLargeOutcome = [&] {
        return Failed(out, target, ConversionError::NotSendable,
                      std::string("cannot be sent: ") + TooLargeText());
    };

    uint64_t readFrames = 0;
    CFloatPipeline pipeline(source, plan);
    if (plan.m_bDither) {
        std::string error;
        if (!pipeline.Open(error))
            return Failed(out, target, ConversionError::ResampleFailed, "cannot be resampled: " + error);
    }
    for (;;) {
        if (cancelled()) return Failed(out, target, ConversionError::Cancelled, "conversion cancelled");
        int64_t got = 0;
        if (!plan.m_bDither) {
            // 8- and 16-bit integer, u-law and A-law sources at their own rate: the values are taken as
            // they are.
            pcm.resize(size_t(kBlockFrames) * size_t(outChannels));
            got = source.ReadShort(pcm.data(), kBlockFrames);
            if (got < 0)
                return Failed(out, target, ConversionError::ReadFailed,
                              "cannot be read to the end: " + source.Error());
            if (got > 0 && !fits(size_t(got))) return tooLargeOutcome();
            if (got > 0 && !writer.Write(pcm.data(), size_t(got)))
                return Failed(out, target, ConversionError::WriteFailed, WriteProblem(writer));
        } else {
            got = pipeline.Step(emit);
            if (got < 0) {
                if (tooLarge) return tooLargeOutcome();
                switch (pipeline.Error()) {
                case ConversionError::ResampleFailed:
                    return Failed(out, target, ConversionError::ResampleFailed,
                                  "cannot be resampled: " + pipeline.ResamplerError());
                case ConversionError::ReadFailed:
                    return Failed(out, target, ConversionError::ReadFailed,
                                  "cannot be read to the end: " + source.Error());
                default:
                    return Failed(out, target, ConversionError::WriteFailed, WriteProblem(writer));
                }
            }
        }
        if (got == 0) break;
        readFrames += uint64_t(got);
        if (progress) progress(readFrames, promised);
    }

    if (exactLength && readFrames < promised)
        return Failed(out, target, ConversionError::ReadFailed,
                      "ends after " + std::to_string(readFrames) + " of the " + std::to_string(promised) +
                          " frames its header promises; the file is truncated or damaged");
    if (readFrames == 0)
        return Failed(out, target, ConversionError::NotSendable, "cannot be sent: it holds no audio");
    if (!exactLength) {
        wanted =
            plan.m_bResample
                ? uint64_t(std::llround(double(readFrames) * plan.m_nOutRate / double(out.m_source.m_nRate)))
                : readFrames;
        out.m_plan.m_nOutFrames = wanted;
    }
    // The resampler's last frames may fall a frame short of the planned length: silence fills it.
    if (writer.FramesWritten() < wanted) {
        if (!fits(size_t(wanted - writer.FramesWritten()))) return tooLargeOutcome();
        std::vector<int16_t> silence(size_t(wanted - writer.FramesWritten()) * size_t(outChannels), 0);
        if (!writer.Write(silence.data(), silence.size() / size_t(outChannels)))
            return Failed(out, target, ConversionError::WriteFailed, WriteProblem(writer));
    }

    if (meta.m_bLoop && plan.m_bResample) meta.m_loop = ScaleLoop(meta.m_loop, readFrames, wanted);
    // The name goes inside the file too; a source of ours keeps the sampler's name it carries.
    if (meta.m_strName.empty()) meta.m_strName = SamplerNameFromSource(sourcePath);
    if (!writer.Finish(meta)) return Failed(out, target, ConversionError::WriteFailed, WriteProblem(writer));
    out.m_nFramesWritten = writer.FramesWritten();
    // The resampler's flush of a stream read to its end may give a frame more than the rate ratio.
    if (out.m_plan.m_nOutFrames < out.m_nFramesWritten) out.m_plan.m_nOutFrames = out.m_nFramesWritten;
    if (out.m_source.m_nDeclaredFrames > readFrames) {
        out.m_warnings.m_nDeclaredFrames = out.m_source.m_nDeclaredFrames;
        out.m_warnings.m_nPresentFrames = readFrames;
    }
    out.m_warnings.m_nNonFinite = pipeline.NonFinite();
    out.m_warnings.m_nClipped = quantizer.Clipped();
    out.m_warnings.m_nSamples = out.m_nFramesWritten * uint64_t(outChannels);
    out.m_bDone = true;
    return out;
}
