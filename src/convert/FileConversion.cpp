#include "convert/FileConversion.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/CancelToken.h"
#include "convert/Dither.h"
#include "convert/Resampler.h"
#include "convert/SndfileSource.h"
#include "samples/FileNames.h"
#include "samples/SampleLoop.h"
#include "samples/WaveWriter.h"

namespace {

constexpr int64_t kBlockFrames = 16384;

// More than two channels to one or two. 5.1 (L R C LFE Ls Rs) folds by the usual matrix without the LFE;
// other layouts take the even channels left and the odd ones right. No output can clip.
void MixDownBlock(const float* in, size_t frames, int inChannels, int outChannels, float* out) {
    if (outChannels == 1) {
        const float scale = 1.0f / float(inChannels);
        for (size_t f = 0; f < frames; ++f) {
            float sum = 0.0f;
            for (int c = 0; c < inChannels; ++c)
                sum += in[f * size_t(inChannels) + size_t(c)];
            out[f] = sum * scale;
        }
        return;
    }
    if (inChannels == 6) {
        constexpr float k = 0.70710678f;
        constexpr float norm = 1.0f / (1.0f + 2.0f * k);
        for (size_t f = 0; f < frames; ++f) {
            const float* s = in + f * 6;
            out[2 * f] = (s[0] + k * s[2] + k * s[4]) * norm;
            out[2 * f + 1] = (s[1] + k * s[2] + k * s[5]) * norm;
        }
        return;
    }
    const int left = (inChannels + 1) / 2;
    const int right = inChannels / 2;
    for (size_t f = 0; f < frames; ++f) {
        float l = 0.0f;
        float r = 0.0f;
        for (int c = 0; c < inChannels; ++c)
            (c % 2 == 0 ? l : r) += in[f * size_t(inChannels) + size_t(c)];
        out[2 * f] = l / float(left);
        out[2 * f + 1] = r / float(right);
    }
}

ConversionOutcome Failed(ConversionOutcome out, const std::string& target, std::string problem) {
    std::remove(target.c_str());
    out.m_bDone = false;
    out.m_strProblem = std::move(problem);
    return out;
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
    if (!source.Open(sourcePath)) return Failed(out, target, "cannot be read: " + source.Error());
    out.m_source = source.Format();
    out.m_plan = PlanConversion(out.m_source, settings);
    const ConversionPlan& plan = out.m_plan;
    if (!plan.m_bPossible) return Failed(out, target, "cannot be sent: " + plan.m_strProblem);

    const int inChannels = out.m_source.m_nChannels;
    const int outChannels = plan.m_nOutChannels;
    WaveFacts meta = source.Metadata(sourcePath);

    CWaveWriter writer;
    if (!writer.Open(target, plan.m_nOutRate, uint16_t(outChannels)))
        return Failed(out, target,
                      "cannot be converted: the converted file cannot be written (" + writer.Error() + ")");
    CResampler resampler;
    if (plan.m_bResample && !resampler.Open(out.m_source.m_nRate, plan.m_nOutRate, outChannels))
        return Failed(out, target, "cannot be resampled: " + resampler.Error());

    std::vector<float> in(size_t(kBlockFrames) * size_t(inChannels));
    std::vector<float> mixed(plan.m_bMixDown ? size_t(kBlockFrames) * size_t(outChannels) : 0);
    std::vector<float> resampled;
    std::vector<int16_t> pcm;
    CTpdfQuantizer quantizer;
    const uint64_t promised = out.m_source.m_nFrames;
    uint64_t readFrames = 0;
    // Frames the file will have at the end; for sources whose length is only an estimate (lossy codecs)
    // it is set again from what was read.
    uint64_t wanted = plan.m_nOutFrames;

    auto emit = [&](const float* samples, size_t frames) -> bool {
        if (writer.FramesWritten() + frames > wanted) frames = size_t(wanted - writer.FramesWritten());
        pcm.resize(frames * size_t(outChannels));
        quantizer.Quantize(samples, pcm.data(), pcm.size());
        return writer.Write(pcm.data(), frames);
    };

    for (;;) {
        if (cancel && cancel->IsCancelled()) {
            out.m_bCancelled = true;
            return Failed(out, target, "conversion cancelled");
        }
        const int64_t want = out.m_source.m_bLossy || readFrames + uint64_t(kBlockFrames) <= promised
                                 ? kBlockFrames
                                 : int64_t(promised - readFrames);
        if (want == 0) break;
        int64_t got = 0;
        bool written = true;
        if (!plan.m_bDither) {
            // 8- and 16-bit integer sources at their own rate: the values are taken as they are.
            pcm.resize(size_t(want) * size_t(outChannels));
            got = source.ReadShort(pcm.data(), want);
            if (got > 0) written = writer.Write(pcm.data(), size_t(got));
        } else {
            got = source.ReadFloat(in.data(), want);
            if (got > 0) {
                const float* block = in.data();
                if (plan.m_bMixDown) {
                    MixDownBlock(in.data(), size_t(got), inChannels, outChannels, mixed.data());
                    block = mixed.data();
                }
                if (plan.m_bResample) {
                    resampled.clear();
                    if (!resampler.Process(block, size_t(got), resampled))
                        return Failed(out, target, "cannot be resampled: " + resampler.Error());
                    written = emit(resampled.data(), resampled.size() / size_t(outChannels));
                } else {
                    written = emit(block, size_t(got));
                }
            }
        }
        if (got < 0) return Failed(out, target, "cannot be read to the end: " + source.Error());
        if (!written)
            return Failed(out, target,
                          "cannot be converted: writing the converted file failed (" + writer.Error() + ")");
        if (got == 0) break;
        readFrames += uint64_t(got);
        if (progress) progress(readFrames, promised);
    }

    if (!out.m_source.m_bLossy && readFrames < promised)
        return Failed(out, target,
                      "ends after " + std::to_string(readFrames) + " of the " + std::to_string(promised) +
                          " frames its header promises; the file is truncated or damaged");
    if (out.m_source.m_bLossy) {
        wanted = plan.m_bResample
                     ? uint64_t(double(readFrames) * plan.m_nOutRate / double(out.m_source.m_nRate) + 0.5)
                     : readFrames;
        out.m_plan.m_nOutFrames = wanted;
    }
    if (plan.m_bResample) {
        resampled.clear();
        if (!resampler.Process(nullptr, 0, resampled))
            return Failed(out, target, "cannot be resampled: " + resampler.Error());
        if (!emit(resampled.data(), resampled.size() / size_t(outChannels)))
            return Failed(out, target,
                          "cannot be converted: writing the converted file failed (" + writer.Error() + ")");
    }
    // The resampler's last frames may fall a frame short of the planned length: silence fills it.
    if (writer.FramesWritten() < wanted) {
        std::vector<int16_t> silence(size_t(wanted - writer.FramesWritten()) * size_t(outChannels), 0);
        if (!writer.Write(silence.data(), silence.size() / size_t(outChannels)))
            return Failed(out, target,
                          "cannot be converted: writing the converted file failed (" + writer.Error() + ")");
    }
    if (readFrames == 0) return Failed(out, target, "cannot be sent: it holds no audio");

    if (meta.m_bLoop && plan.m_bResample) meta.m_loop = ScaleLoop(meta.m_loop, readFrames, wanted);
    // The name goes inside the file too; a source of ours keeps the sampler's name it carries.
    if (meta.m_strName.empty()) meta.m_strName = SamplerNameFromSource(sourcePath);
    if (!writer.Finish(meta))
        return Failed(out, target,
                      "cannot be converted: writing the converted file failed (" + writer.Error() + ")");
    out.m_nFramesWritten = writer.FramesWritten();
    out.m_bDone = true;
    return out;
}
