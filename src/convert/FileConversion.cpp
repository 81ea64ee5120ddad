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

// Frames read at a time; the buffers are sized by it, and cancellation is checked once per block.
constexpr int64_t kBlockFrames = 16384;

void MixDownBlock(const float* in, size_t frames, int inChannels, const DownmixMatrix& m, float* out) {
    const size_t outs = size_t(m.m_nOutChannels);
    for (size_t f = 0; f < frames; ++f) {
        const float* s = in + f * size_t(inChannels);
        float* d = out + f * outs;
        for (size_t o = 0; o < outs; ++o)
            d[o] = 0.0f;
        // The weights lie row by row, one row per input channel: with two outputs, input channel 3
        // uses entries 6 and 7.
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

// Takes the outcome by value, so the source format and plan found so far still reach the caller
// along with the error. The target is removed even when writing had not begun, so a file already
// at that path goes too.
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

    // Has to succeed before the first Step when the plan resamples; otherwise there is nothing to
    // prepare.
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
        // The end of the source is also where the resampler gives up the frames it still holds, so
        // a caller must keep stepping until it gets 0 or the tail is lost.
        if (got == 0) return Flush(sink) ? 0 : -1;
        const size_t frames = size_t(got);
        // Integer sources cannot hold NaN or infinity, so only float ones pay for the scan.
        if (m_source.Format().m_bFloat)
            m_nNonFinite += ReplaceNonFinite(m_in.data(), frames * size_t(m_source.Format().m_nChannels));
        const float* block = m_in.data();
        if (m_plan.m_bMixDown) {
            MixDownBlock(block, frames, m_source.Format().m_nChannels, m_matrix, m_mixed.data());
            block = m_mixed.data();
        }
        if (m_plan.m_bResample) {
            // clear() keeps the capacity, so later blocks seldom allocate.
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
        // Counts source frames, not output frames: a full block going from 96 kHz to 48 kHz
        // returns 16384 although about 8192 frames come out. Progress and the truncation check
        // rely on this.
        return got;
    }

    uint64_t NonFinite() const { return m_nNonFinite; }
    ConversionError Error() const { return m_eError; }
    const std::string& ResamplerError() const { return m_resampler.Error(); }

  private:
    // Passing no input tells the resampler that the stream has ended.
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
        // A block may yield no output while the resampler fills its filter; the sink is not called
        // then, and that is no failure.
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

// Gives the plan ConvertToWave16 would make from the same settings, without reading sample blocks
// or writing a file. When the source cannot be opened, only the error text is filled in.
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

namespace {

// One conversion into a 16-bit WAV file, step by step; a step that fails leaves its outcome in m_out
// (and no target file).
class CWaveConversion {
  public:
    CWaveConversion(const std::string& sourcePath, const std::string& target, const ConvertSettings& settings,
                    const CancelToken* cancel, const ConversionProgress& progress)
        : m_sourcePath(sourcePath), m_target(target), m_settings(settings), m_cancel(cancel),
          m_progress(progress), m_quantizer(DitherSeed(sourcePath)) {}

    ConversionOutcome Run();

  private:
    bool Fail(ConversionError error, std::string problem) {
        m_out = Failed(m_out, m_target, error, std::move(problem));
        return false;
    }
    bool Cancelled() const { return m_cancel && m_cancel->IsCancelled(); }
    bool MeasureGain(float& gain);
    bool Fits(size_t frames);
    bool Emit(const float* samples, size_t frames);
    bool CopyFrames(CFloatPipeline& pipeline);
    bool CompleteLength();
    ConversionOutcome Finish(WaveFacts& meta, const CFloatPipeline& pipeline);

    const std::string& m_sourcePath;
    const std::string& m_target;
    const ConvertSettings& m_settings;
    const CancelToken* m_cancel;
    const ConversionProgress& m_progress;
    ConversionOutcome m_out;
    CSndfileSource m_source;
    CWaveWriter m_writer;
    // Noise of the file's own: one seed for every file would make their errors alike.
    CTpdfQuantizer m_quantizer;
    std::vector<int16_t> m_pcm;
    int m_outChannels = 0;
    // Frames the file will have at the end; for sources whose length is only an estimate (lossy codecs)
    // or not known it is set from what was read.
    bool m_exactLength = false;
    uint64_t m_wanted = UINT64_MAX;
    uint64_t m_readFrames = 0;
    bool m_tooLarge = false;
};

// Normalising down needs the peak of what would be written: a first run measures it.
bool CWaveConversion::MeasureGain(float& gain) {
    CSndfileSource measured;
    if (!measured.Open(m_sourcePath))
        return Fail(ConversionError::Unreadable, "cannot be read: " + measured.Error());
    CFloatPipeline pipeline(measured, m_out.m_plan);
    std::string error;
    if (!pipeline.Open(error)) return Fail(ConversionError::ResampleFailed, "cannot be resampled: " + error);
    float peak = 0.0f;
    const int channels = m_outChannels;
    const CFloatPipeline::Sink measure = [&peak, channels](const float* frames, size_t count) {
        for (size_t i = 0; i < count * size_t(channels); ++i)
            peak = std::max(peak, std::fabs(frames[i]));
        return true;
    };
    for (;;) {
        if (Cancelled()) return Fail(ConversionError::Cancelled, "conversion cancelled");
        const int64_t got = pipeline.Step(measure);
        if (got < 0)
            return Fail(pipeline.Error(), pipeline.Error() == ConversionError::ResampleFailed
                                              ? "cannot be resampled: " + pipeline.ResamplerError()
                                              : "cannot be read to the end: " + measured.Error());
        if (got == 0) break;
    }
    // One step below full scale: the dither then never reaches past it.
    if (peak > 32767.0f / 32768.0f) {
        gain = 32767.0f / 32768.0f / peak;
        m_out.m_warnings.m_dNormaliseDb = 20.0 * std::log10(double(gain));
    }
    return true;
}

bool CWaveConversion::Fits(size_t frames) {
    if (FitsInWave(m_writer.FramesWritten() + frames, m_outChannels)) return true;
    m_tooLarge = true;
    return false;
}

bool CWaveConversion::Emit(const float* samples, size_t frames) {
    if (m_writer.FramesWritten() + frames > m_wanted) frames = size_t(m_wanted - m_writer.FramesWritten());
    if (!Fits(frames)) return false;
    m_pcm.resize(frames * size_t(m_outChannels));
    m_quantizer.Quantize(samples, m_pcm.data(), m_pcm.size());
    return m_writer.Write(m_pcm.data(), frames);
}

bool CWaveConversion::CopyFrames(CFloatPipeline& pipeline) {
    const bool integer = !m_out.m_plan.m_bDither;
    const uint64_t promised = m_out.m_source.m_nFrames;
    const CFloatPipeline::Sink emit = [this](const float* samples, size_t frames) {
        return Emit(samples, frames);
    };
    for (;;) {
        if (Cancelled()) return Fail(ConversionError::Cancelled, "conversion cancelled");
        int64_t got = 0;
        if (integer) {
            // 8- and 16-bit integer, u-law and A-law sources at their own rate: the values are taken as
            // they are.
            m_pcm.resize(size_t(kBlockFrames) * size_t(m_outChannels));
            got = m_source.ReadShort(m_pcm.data(), kBlockFrames);
            if (got < 0)
                return Fail(ConversionError::ReadFailed, "cannot be read to the end: " + m_source.Error());
            if (got > 0 && !Fits(size_t(got)))
                return Fail(ConversionError::NotSendable, std::string("cannot be sent: ") + TooLargeText());
            if (got > 0 && !m_writer.Write(m_pcm.data(), size_t(got)))
                return Fail(ConversionError::WriteFailed, WriteProblem(m_writer));
        } else {
            got = pipeline.Step(emit);
        }
        if (!integer && got < 0) {
            if (m_tooLarge)
                return Fail(ConversionError::NotSendable, std::string("cannot be sent: ") + TooLargeText());
            switch (pipeline.Error()) {
            case ConversionError::ResampleFailed:
                return Fail(ConversionError::ResampleFailed,
                            "cannot be resampled: " + pipeline.ResamplerError());
            case ConversionError::ReadFailed:
                return Fail(ConversionError::ReadFailed, "cannot be read to the end: " + m_source.Error());
            default:
                return Fail(ConversionError::WriteFailed, WriteProblem(m_writer));
            }
        }
        if (got == 0) return true;
        m_readFrames += uint64_t(got);
        if (m_progress) m_progress(m_readFrames, promised);
    }
}

// What was read against what the header promised; the file's length made whole.
bool CWaveConversion::CompleteLength() {
    const uint64_t promised = m_out.m_source.m_nFrames;
    if (m_exactLength && m_readFrames < promised)
        return Fail(ConversionError::ReadFailed,
                    "ends after " + std::to_string(m_readFrames) + " of the " + std::to_string(promised) +
                        " frames its header promises; the file is truncated or damaged");
    if (m_readFrames == 0) return Fail(ConversionError::NotSendable, "cannot be sent: it holds no audio");
    const ConversionPlan& plan = m_out.m_plan;
    if (!m_exactLength) {
        m_wanted = plan.m_bResample ? uint64_t(std::llround(double(m_readFrames) * plan.m_nOutRate /
                                                            double(m_out.m_source.m_nRate)))
                                    : m_readFrames;
        m_out.m_plan.m_nOutFrames = m_wanted;
    }
    // The resampler's last frames may fall a frame short of the planned length: silence fills it.
    if (m_writer.FramesWritten() < m_wanted) {
        if (!Fits(size_t(m_wanted - m_writer.FramesWritten())))
            return Fail(ConversionError::NotSendable, std::string("cannot be sent: ") + TooLargeText());
        std::vector<int16_t> silence(size_t(m_wanted - m_writer.FramesWritten()) * size_t(m_outChannels), 0);
        if (!m_writer.Write(silence.data(), silence.size() / size_t(m_outChannels)))
            return Fail(ConversionError::WriteFailed, WriteProblem(m_writer));
    }
    return true;
}

ConversionOutcome CWaveConversion::Finish(WaveFacts& meta, const CFloatPipeline& pipeline) {
    if (meta.m_bLoop && m_out.m_plan.m_bResample)
        meta.m_loop = ScaleLoop(meta.m_loop, m_readFrames, m_wanted);
    // The name goes inside the file too; a source of ours keeps the sampler's name it carries.
    if (meta.m_strName.empty()) meta.m_strName = SamplerNameFromSource(m_sourcePath);
    if (!m_writer.Finish(meta))
        return Failed(m_out, m_target, ConversionError::WriteFailed, WriteProblem(m_writer));
    m_out.m_nFramesWritten = m_writer.FramesWritten();
    // The resampler's flush of a stream read to its end may give a frame more than the rate ratio.
    if (m_out.m_plan.m_nOutFrames < m_out.m_nFramesWritten)
        m_out.m_plan.m_nOutFrames = m_out.m_nFramesWritten;
    if (m_out.m_source.m_nDeclaredFrames > m_readFrames) {
        m_out.m_warnings.m_nDeclaredFrames = m_out.m_source.m_nDeclaredFrames;
        m_out.m_warnings.m_nPresentFrames = m_readFrames;
    }
    m_out.m_warnings.m_nNonFinite = pipeline.NonFinite();
    m_out.m_warnings.m_nClipped = m_quantizer.Clipped();
    m_out.m_warnings.m_nSamples = m_out.m_nFramesWritten * uint64_t(m_outChannels);
    m_out.m_bDone = true;
    return m_out;
}

ConversionOutcome CWaveConversion::Run() {
    if (!m_source.Open(m_sourcePath))
        return Failed(m_out, m_target, ConversionError::Unreadable, "cannot be read: " + m_source.Error());
    m_out.m_source = m_source.Format();
    m_out.m_plan = PlanConversion(m_out.m_source, m_settings);
    const ConversionPlan& plan = m_out.m_plan;
    if (!plan.m_bPossible)
        return Failed(m_out, m_target, ConversionError::NotSendable, "cannot be sent: " + plan.m_strProblem);
    m_outChannels = plan.m_nOutChannels;
    WaveFacts meta = m_source.Metadata(m_sourcePath);
    m_exactLength = m_out.m_source.m_bLengthKnown && !m_out.m_source.m_bLossy;
    m_wanted = m_exactLength ? plan.m_nOutFrames : UINT64_MAX;
    float gain = 1.0f;
    if (m_settings.m_bNormalise && plan.m_bDither && !MeasureGain(gain)) return m_out;
    if (!m_writer.Open(m_target, plan.m_nOutRate, uint16_t(m_outChannels)))
        return Failed(m_out, m_target, ConversionError::WriteFailed,
                      "cannot be converted: the converted file cannot be written (" + m_writer.Error() + ")");
    m_quantizer.SetGain(gain);
    CFloatPipeline pipeline(m_source, plan);
    if (plan.m_bDither) {
        std::string error;
        if (!pipeline.Open(error))
            return Failed(m_out, m_target, ConversionError::ResampleFailed, "cannot be resampled: " + error);
    }
    if (!CopyFrames(pipeline) || !CompleteLength()) return m_out;
    return Finish(meta, pipeline);
}

} // namespace

ConversionOutcome ConvertToWave16(const std::string& sourcePath, const std::string& target,
                                  const ConvertSettings& settings, const CancelToken* cancel,
                                  const ConversionProgress& progress) {
    return CWaveConversion(sourcePath, target, settings, cancel, progress).Run();
}
