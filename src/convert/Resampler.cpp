/*
 * Wraps one soxr stream for interleaved floats. Open creates it and keeps the channel count and
 * rate ratio; Process feeds it blocks in order, and a final call with nullptr and 0 brings out the
 * frames the filter still holds.
 */
#include "convert/Resampler.h"

#include <soxr.h>

CResampler::~CResampler() {
    if (m_pSoxr) soxr_delete(static_cast<soxr_t>(m_pSoxr));
}

bool CResampler::Open(uint32_t inRate, uint32_t outRate, int channels) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    m_pSoxr = soxr_create(inRate, outRate, unsigned(channels), &error, &io, &quality, nullptr);
    if (error || !m_pSoxr) {
        m_strError = error ? error : "the resampler cannot be created";
        m_pSoxr = nullptr;
        return false;
    }
    m_nChannels = channels;
    m_dRatio = double(outRate) / double(inRate);
    return true;
}

bool CResampler::Process(const float* in, size_t frames, std::vector<float>& out) {
    soxr_t soxr = static_cast<soxr_t>(m_pSoxr);
    // Room for one pass, in frames: 4096 frames from 96000 to 48000 Hz give 2048 + 1024 = 3072.
    const size_t room = size_t(double(frames) * m_dRatio) + 1024;
    for (;;) {
        const size_t start = out.size();
        out.resize(start + room * size_t(m_nChannels));
        size_t used = 0;
        size_t made = 0;
        soxr_error_t error = soxr_process(soxr, in, frames, &used, out.data() + start, room, &made);
        // Cuts the vector back to what was really made, so the next pass appends without a gap.
        out.resize(start + made * size_t(m_nChannels));
        if (error) {
            m_strError = error;
            return false;
        }
        in = in ? in + used * size_t(m_nChannels) : nullptr;
        frames -= used;
        // Input left over, or a flush that filled the room: go round again.
        if (frames == 0 && (in != nullptr || made < room)) return true;
    }
}
