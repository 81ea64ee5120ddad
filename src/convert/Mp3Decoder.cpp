/*
 * Decodes an MP3 through one mpg123 handle: Open restricts the output to floats, reads far enough
 * to learn the rate and channel count and keeps both; ReadFloat then fills the caller's buffer and
 * holds the stream to that format. ReadFloat needs a successful Open before it, for the handle and
 * for the frame size.
 */
#include "convert/Mp3Decoder.h"

#include <mpg123.h>

namespace {
mpg123_handle* Handle(void* p) {
    return static_cast<mpg123_handle*>(p);
}
} // namespace

CMp3Decoder::~CMp3Decoder() {
    if (m_pHandle) {
        mpg123_close(Handle(m_pHandle));
        mpg123_delete(Handle(m_pHandle));
    }
}

bool CMp3Decoder::Open(const std::string& path) {
    int error = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    if (!mh) {
        m_strError = mpg123_plain_strerror(error);
        return false;
    }
    // Stored before anything else can fail, so the destructor frees the handle after a failed Open
    // too.
    m_pHandle = mh;
    mpg123_param2(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Floats at whatever rate and channel count the stream has: no conversion inside the decoder.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format2(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        m_strError = mpg123_strerror(mh);
        return false;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // This call parses up to the first audio frame, so a file without MPEG audio fails here, not
    // at the first read.
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
        encoding != MPG123_ENC_FLOAT_32) {
        m_strError = mpg123_strerror(mh);
        return false;
    }
    m_nRate = uint32_t(rate);
    m_nChannels = channels;
    return true;
}

int64_t CMp3Decoder::ReadFloat(float* out, int64_t frames) {
    mpg123_handle* mh = Handle(m_pHandle);
    const size_t frameBytes = sizeof(float) * size_t(m_nChannels);
    unsigned char* at = reinterpret_cast<unsigned char*>(out);
    // mpg123 counts bytes: 1000 stereo frames are 1000 * 8 = 8000 bytes.
    size_t left = size_t(frames) * frameBytes;
    size_t got = 0;
    while (left > 0) {
        size_t done = 0;
        const int status = mpg123_read(mh, at + got, left, &done);
        got += done;
        left -= done;
        if (status == MPG123_DONE) break;
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            // The announced format may be the one already in use; only a real change ends the
            // read, because one buffer cannot mix rates or frame sizes.
            if (uint32_t(rate) == m_nRate && channels == m_nChannels) continue;
            m_strError = "the MP3 stream changes its rate or channels halfway";
            return -1;
        }
        if (status != MPG123_OK) {
            m_strError = mpg123_strerror(mh);
            return -1;
        }
        // Success without bytes would otherwise loop for ever.
        if (done == 0) break;
    }
    return int64_t(got / frameBytes);
}
