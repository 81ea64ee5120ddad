#include "convert/SndfileSource.h"

#include <sndfile.h>

#include "convert/AiffLoopMode.h"
#include "convert/DeclaredLength.h"
#include "convert/SndfileOpen.h"
#include "samples/CWaveFile.h"
#include "samples/SamplePitch.h"

namespace {

// Fills the labels and flags from two parts of libsndfile's format word: the container first, then
// the sample encoding, which may replace the container's name. Fields a case does not mention keep
// what f held, so f should come in fresh.
void DescribeFormat(int format, SourceFormat& f) {
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
        f.m_strContainer = "WAV";
        break;
    case SF_FORMAT_AIFF:
        f.m_strContainer = "AIFF";
        break;
    case SF_FORMAT_FLAC:
        f.m_strContainer = "FLAC";
        break;
    case SF_FORMAT_OGG:
        f.m_strContainer = "Ogg";
        break;
    case SF_FORMAT_MPEG:
        f.m_strContainer = "MP3";
        break;
    case SF_FORMAT_W64:
        f.m_strContainer = "W64";
        break;
    case SF_FORMAT_RF64:
        f.m_strContainer = "RF64";
        break;
    case SF_FORMAT_CAF:
        f.m_strContainer = "CAF";
        break;
    default:
        f.m_strContainer = "sound file";
        break;
    }
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        f.m_nBits = 8;
        // Every 8-bit value fits in 16 bits, so nothing is rounded.
        f.m_bExactTo16 = true;
        break;
    case SF_FORMAT_PCM_16:
        f.m_nBits = 16;
        f.m_bExactTo16 = true;
        break;
    case SF_FORMAT_PCM_24:
        f.m_nBits = 24;
        break;
    case SF_FORMAT_PCM_32:
        f.m_nBits = 32;
        break;
    case SF_FORMAT_FLOAT:
        f.m_nBits = 32;
        f.m_bFloat = true;
        break;
    case SF_FORMAT_DOUBLE:
        f.m_nBits = 64;
        f.m_bFloat = true;
        break;
    case SF_FORMAT_VORBIS:
        f.m_bLossy = true;
        f.m_strCodec = "Vorbis";
        f.m_strContainer = "Ogg Vorbis";
        break;
    case SF_FORMAT_OPUS:
        f.m_bLossy = true;
        f.m_strCodec = "Opus";
        f.m_strContainer = "Opus";
        break;
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
        f.m_bLossy = true;
        f.m_strCodec = "MP3";
        break;
    // u-law and A-law decode to 16-bit values exactly.
    case SF_FORMAT_ULAW:
        f.m_bLossy = true;
        f.m_bExactTo16 = true;
        f.m_strCodec = "u-law";
        break;
    case SF_FORMAT_ALAW:
        f.m_bLossy = true;
        f.m_bExactTo16 = true;
        f.m_strCodec = "A-law";
        break;
    default:
        // Any other encoding is taken as lossy and not exact in 16 bits.
        f.m_bLossy = true;
        f.m_strCodec = "ADPCM";
        break;
    }
    // Puts the codec before the container: u-law in a WAV file becomes "u-law WAV". Vorbis and
    // Opus already have full names, and an MPEG file has "MP3" for both, so those stay as they
    // are.
    if (f.m_bLossy && f.m_strContainer != f.m_strCodec && f.m_strCodec != "Vorbis" && f.m_strCodec != "Opus")
        f.m_strContainer = f.m_strCodec + " " + f.m_strContainer;
    if (f.m_strContainer == "MP3 MP3") f.m_strContainer = "MP3";
}

// Maps libsndfile's channel position to a Speaker, with its two names for left, right and centre
// falling together; false, with out untouched, for a position that has no counterpart here.
bool SpeakerOf(int position, Speaker& out) {
    switch (position) {
    case SF_CHANNEL_MAP_MONO:
        out = Speaker::Mono;
        return true;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
        out = Speaker::FrontLeft;
        return true;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
        out = Speaker::FrontRight;
        return true;
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
        out = Speaker::FrontCenter;
        return true;
    case SF_CHANNEL_MAP_LFE:
        out = Speaker::LowFrequency;
        return true;
    case SF_CHANNEL_MAP_REAR_LEFT:
        out = Speaker::BackLeft;
        return true;
    case SF_CHANNEL_MAP_REAR_RIGHT:
        out = Speaker::BackRight;
        return true;
    case SF_CHANNEL_MAP_REAR_CENTER:
        out = Speaker::BackCenter;
        return true;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        out = Speaker::FrontLeftOfCenter;
        return true;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        out = Speaker::FrontRightOfCenter;
        return true;
    case SF_CHANNEL_MAP_SIDE_LEFT:
        out = Speaker::SideLeft;
        return true;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
        out = Speaker::SideRight;
        return true;
    case SF_CHANNEL_MAP_TOP_CENTER:
        out = Speaker::TopCenter;
        return true;
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        out = Speaker::TopFrontLeft;
        return true;
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        out = Speaker::TopFrontRight;
        return true;
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
        out = Speaker::TopFrontCenter;
        return true;
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        out = Speaker::TopBackLeft;
        return true;
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        out = Speaker::TopBackRight;
        return true;
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
        out = Speaker::TopBackCenter;
        return true;
    default:
        return false;
    }
}

// The file's own channel map (the WAVE_FORMAT_EXTENSIBLE mask, a CAF layout), else the order the format
// defines for its channel count; nothing for a plain WAV or AIFF file, whose order is not defined.
void ReadLayout(SNDFILE* file, const SF_INFO& info, SourceFormat& f) {
    // Bounds the map's size; outside 1 to 64 channels the layout stays as it was.
    if (info.channels <= 0 || info.channels > 64) return;
    std::vector<int> map(size_t(info.channels), SF_CHANNEL_MAP_INVALID);
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) == SF_TRUE) {
        std::vector<Speaker> layout;
        for (int position : map) {
            Speaker s{};
            // One unknown position drops the whole map, as a partial layout would no longer match
            // the channels by index. The order by format is not tried either, since the file did
            // state a map.
            if (!SpeakerOf(position, s)) return;
            layout.push_back(s);
        }
        f.m_layout = layout;
        return;
    }
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (container == SF_FORMAT_FLAC)
        f.m_layout = FlacOrder(info.channels);
    else if (subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS)
        f.m_layout = VorbisOrder(info.channels);
}

} // namespace

CSndfileSource::~CSndfileSource() {
    CloseSndfile(static_cast<SNDFILE*>(m_pFile));
}

bool CSndfileSource::Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = OpenSndfileForReading(path, info);
    if (!file) {
        m_strError = sf_strerror(nullptr);
        return false;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // libsndfile recognised it; libmpg123 decodes it to the end.
        CloseSndfile(file);
        DescribeFormat(info.format, m_format);
        if (!m_mp3.Open(path)) {
            m_strError = m_mp3.Error();
            return false;
        }
        m_bMp3 = true;
        m_format.m_nRate = m_mp3.Rate();
        m_format.m_nChannels = m_mp3.Channels();
        m_format.m_bLengthKnown = false;
        m_format.m_nFrames = 0;
        return true;
    }
    m_pFile = file;
    DescribeFormat(info.format, m_format);
    m_bMarkerLoops = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
    m_format.m_nRate = info.samplerate > 0 ? uint32_t(info.samplerate) : 0;
    m_format.m_nChannels = info.channels;
    // libsndfile says SF_COUNT_MAX when the stream does not tell its length.
    m_format.m_bLengthKnown = info.frames >= 0 && info.frames != SF_COUNT_MAX;
    m_format.m_nFrames = m_format.m_bLengthKnown ? uint64_t(info.frames) : 0;
    ReadLayout(file, info, m_format);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const bool pcm = subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 ||
                     subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24 ||
                     subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    if (pcm && m_format.m_bLengthKnown &&
        (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_AIFF))
        m_format.m_nDeclaredFrames = DeclaredFrames(path);
    // A FLAC stream cut short reads to where it ends without an error: its STREAMINFO still says how
    // long it was.
    if (container == SF_FORMAT_FLAC) m_format.m_nDeclaredFrames = DeclaredFrames(path);
    // Integer sources read as floats are scaled to full scale 1.0, floats are taken as they are.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
}

WaveFacts CSndfileSource::Metadata(const std::string& path) {
    WaveFacts meta;
    meta.m_bSmpl = false;
    CWaveFile wave;
    if (wave.Open(path) == 0) {
        if (wave.WrittenByKestrova()) meta.m_strName = wave.InfoName();
        // Kestrova's own reading of smpl, so a converted WAV keeps exactly what the original said.
        if (wave.m_smpl.midiUnityNote == 0 && wave.m_smpl.midiPitchFraction == 0 &&
            wave.m_smpl.sampleLoops == 0)
            return meta;
        meta.m_bSmpl = true;
        const SamplePitch pitch =
            PitchFromSmpl(wave.m_smpl.midiUnityNote, wave.m_smpl.midiPitchFraction, wave.WrittenRootKey());
        meta.m_nRootKey = pitch.rootKey;
        meta.m_dFineCents = pitch.fineCents;
        if (wave.m_smpl.sampleLoops != 0) {
            meta.m_bLoop = true;
            meta.m_nLoopType = wave.m_loop.type;
            meta.m_loop = LoopPoints{wave.m_loop.start, wave.m_loop.end};
        }
        return meta;
    }
    if (m_bMp3) return meta;
    SF_INSTRUMENT inst{};
    if (sf_command(static_cast<SNDFILE*>(m_pFile), SFC_GET_INSTRUMENT, &inst, sizeof inst) != SF_TRUE)
        return meta;
    meta.m_bSmpl = true;
    // AIFF detune has the sampler's meaning of a fine tune: it is taken as it is.
    const int note = static_cast<unsigned char>(inst.basenote);
    meta.m_nRootKey = uint16_t(note > 127 ? 127 : note);
    meta.m_dFineCents = static_cast<signed char>(inst.detune);
    if (inst.loop_count > 0 && inst.loops[0].mode != SF_LOOP_NONE &&
        inst.loops[0].end > inst.loops[0].start) {
        meta.m_bLoop = true;
        meta.m_nLoopType =
            inst.loops[0].mode == SF_LOOP_ALTERNATING ? 1 : (inst.loops[0].mode == SF_LOOP_BACKWARD ? 2 : 0);
        // libsndfile reads an AIFF forward/backward loop as forward: the INST chunk says what it is.
        if (m_bMarkerLoops && AiffSustainPlayMode(path) == 2) meta.m_nLoopType = 1;
        // Marker positions lie between frames; a WAV file's smpl chunk names the frames themselves.
        meta.m_loop = (m_bMarkerLoops ? LoopFromMarkers(inst.loops[0].start, inst.loops[0].end)
                                      : LoopPoints{inst.loops[0].start, inst.loops[0].end});
    }
    return meta;
}

int64_t CSndfileSource::ReadFloat(float* out, int64_t frames) {
    if (m_bMp3) {
        const int64_t got = m_mp3.ReadFloat(out, frames);
        if (got < 0) m_strError = m_mp3.Error();
        return got;
    }
    const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(m_pFile), out, frames);
    // Zero frames can mean the end or a failure; sf_error tells them apart. A read that got some
    // frames returns them as they are.
    if (got == 0 && sf_error(static_cast<SNDFILE*>(m_pFile)) != SF_ERR_NO_ERROR) {
        m_strError = sf_strerror(static_cast<SNDFILE*>(m_pFile));
        return -1;
    }
    return got;
}

int64_t CSndfileSource::ReadShort(int16_t* out, int64_t frames) {
    if (m_bMp3) {
        // The decoder is set up for floats only, so callers use ReadFloat for MP3.
        m_strError = "an MP3 file is read as floats";
        return -1;
    }
    const sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(m_pFile), out, frames);
    // As in ReadFloat, zero frames with an error set is a failure, not the end.
    if (got == 0 && sf_error(static_cast<SNDFILE*>(m_pFile)) != SF_ERR_NO_ERROR) {
        m_strError = sf_strerror(static_cast<SNDFILE*>(m_pFile));
        return -1;
    }
    return got;
}
