// The MIDI side of the emulated sampler: identity, object select, object edit and parameter request.
#include "emulator/CEmulatedMidiSide.h"

#include <algorithm>

#include "midi/SampleParameters.h"
#include "midi/SamplerIdentity.h"
#include "midi/YamahaParameterMessages.h"
#include "samples/NoteNames.h"
#include "samples/SamplePitch.h"

namespace {

constexpr size_t kMaxTaken = 4096;
constexpr size_t kMaxProblems = 256;

MidiSamplerModel MidiModel(EmulatedModel model) {
    switch (model) {
    case EmulatedModel::A3000:
        return MidiSamplerModel::A3000;
    case EmulatedModel::A4000:
        return MidiSamplerModel::A4000;
    case EmulatedModel::A5000:
        return MidiSamplerModel::A5000;
    case EmulatedModel::Disk:
        break;
    }
    return MidiSamplerModel::Unknown;
}

// What the sampler plays for an end of the range that follows the original key.
int Effective(int value, int originalKey) {
    return value < 0 || value > 127 ? originalKey : value;
}

// Fine tune over MIDI counts the sampler's steps of 150/128 cent; the sample keeps cents.
int FineOf(const EmulatedSample& s) {
    return std::clamp(FineSteps(double(s.fraction)), -63, 63);
}

} // namespace

CEmulatedMidiSide::CEmulatedMidiSide(const SamplerConfig& config, std::vector<EmulatedSample>& stored)
    : m_config(config), m_stored(stored) {}

void CEmulatedMidiSide::Problem(const std::string& why) {
    if (m_problems.size() < kMaxProblems) m_problems.push_back(why);
}

void CEmulatedMidiSide::Send(const std::vector<uint8_t>& m) {
    m_out.insert(m_out.end(), m.begin(), m.end());
}

std::vector<uint8_t> CEmulatedMidiSide::TakeOutput() {
    std::vector<uint8_t> out;
    out.swap(m_out);
    return out;
}

void CEmulatedMidiSide::Receive(const uint8_t* data, size_t size) {
    if (m_config.midi.unplugged) return;
    m_reader.Feed(data, size);
    MidiEvent event;
    while (m_reader.Next(event)) {
        if (event.kind == MidiEventKind::Problem) {
            Problem("unreadable MIDI bytes dropped");
            continue;
        }
        if (event.kind != MidiEventKind::SysEx) continue; // notes and controllers play nothing here
        // With the device number off no SysEx is received at all.
        if (m_config.midi.deviceNumber < 0) continue;
        OnSysEx(event.bytes);
    }
}

bool CEmulatedMidiSide::ProtectedFromEdits() const {
    // Read as bulk protect guarding bulk dumps and SDS only; protectedits takes the other reading.
    return m_config.bulkProtect && m_config.midi.protectEdits;
}

void CEmulatedMidiSide::OnSysEx(const std::vector<uint8_t>& m) {
    uint8_t channel = 0;
    if (IsIdentityRequest(m, channel)) {
        OnIdentity(channel);
        return;
    }
    if (OnSds(m)) return;
    if (m.size() < 5 || m[1] != yamaha::kManufacturer || m[3] != yamaha::kParameterModel) return;
    if ((m[2] & 0x0F) != m_config.midi.deviceNumber) {
        Problem("parameter message for device number " + std::to_string(m[2] & 0x0F) + " ignored");
        return;
    }
    if (ProtectedFromEdits()) {
        Problem("parameter message ignored: bulk protect is on");
        return;
    }
    if (m_taken.size() < kMaxTaken) m_taken.push_back(m);
    if ((m[2] & 0xF0) == yamaha::kStatusChange)
        OnParameterChange(m);
    else if ((m[2] & 0xF0) == yamaha::kStatusRequest)
        OnRequest(m);
}

void CEmulatedMidiSide::OnIdentity(uint8_t channel) {
    // Read as answering its own device number and 7F alike, on its own device number.
    if (channel != 0x7F && channel != m_config.midi.deviceNumber) return;
    const uint8_t revision[4] = {0x00, 0x01, 0x00, 0x02};
    Send(EncodeIdentityReply(uint8_t(m_config.midi.deviceNumber), MidiModel(m_config.model),
                             m_config.midi.identity8, revision));
}

EmulatedSample* CEmulatedMidiSide::Selected() {
    if (!m_haveSelection) return nullptr;
    for (auto& s : m_stored)
        if (s.number == m_selected) return &s;
    return nullptr;
}

void CEmulatedMidiSide::OnParameterChange(const std::vector<uint8_t>& m) {
    yamaha::ParameterChange change;
    if (!yamaha::DecodeParameterChange(m, change)) {
        Problem("malformed parameter change ignored");
        return;
    }
    if (change.kind == yamaha::kObjectSelect) {
        m_haveSelection = false;
        if (change.type != yamaha::kTypeSample) {
            Problem("object select of type " + std::to_string(change.type) + " (only samples are emulated)");
            return;
        }
        // Names are matched exactly, padded as namePad says; the first of equal names is taken.
        for (const auto& s : m_stored) {
            std::string padded = s.name.substr(0, yamaha::kNameLength);
            padded.resize(yamaha::kNameLength, m_config.midi.namePad);
            if (padded == change.name) {
                m_haveSelection = true;
                m_selected = s.number;
                return;
            }
        }
        Problem("object select: no sample named \"" + change.name + "\"");
        return;
    }
    EmulatedSample* sample = Selected();
    if (change.kind != yamaha::kObjectEdit || sample == nullptr) {
        Problem("object edit with no sample selected ignored");
        return;
    }
    OnObjectEdit(*sample, m);
}

void CEmulatedMidiSide::OnObjectEdit(EmulatedSample& sample, const std::vector<uint8_t>& m) {
    const SampleParameterLayout* layout = SampleLayout(MidiModel(m_config.model));
    yamaha::ParameterChange change;
    yamaha::DecodeParameterChange(m, change);
    if (layout == nullptr) {
        Problem("object edit on a model whose table is not emulated");
        return;
    }
    const SampleParameter* params[] = {&layout->keyLow, &layout->keyHigh, &layout->originalKey,
                                       &layout->fineTune};
    for (const SampleParameter* p : params) {
        // Unused P positions must hold 00; P3 may also be 1 (the right channel) for key and fine tune.
        yamaha::ParameterNumber wanted = p->number;
        const bool perChannel = p == &layout->originalKey || p == &layout->fineTune;
        if (perChannel && change.number[2] == 1) wanted[2] = 1;
        if (change.number != wanted) continue;
        if (change.value.size() != p->size) {
            Problem(std::string(p->name) + ": " + std::to_string(change.value.size()) +
                    " value bytes ignored");
            return;
        }
        int value = int(yamaha::ValueFromBytes(change.value, p->isSigned));
        if (value < p->min || value > p->max) {
            Problem(std::string(p->name) + " " + std::to_string(value) + " out of range, ignored");
            return;
        }
        if (wanted[2] == 1 && sample.channels < 2) return; // the right channel of a mono sample: nothing
        const int key = sample.pitch;
        if (p == &layout->keyLow || p == &layout->keyHigh) {
            int low = p == &layout->keyLow ? value : sample.keyLow;
            int high = p == &layout->keyHigh ? value : sample.keyHigh;
            if (Effective(low, key) > Effective(high, key)) {
                // The manual asks for low <= high; what a crossing write does is not written.
                if (!m_config.midi.crossingClamp) {
                    Problem(std::string(p->name) + " " + std::to_string(value) + " would cross, ignored");
                    return;
                }
                if (p == &layout->keyLow)
                    low = Effective(high, key);
                else
                    high = Effective(low, key);
            }
            sample.keyLow = int16_t(low);
            sample.keyHigh = int16_t(high);
        } else if (p == &layout->originalKey) {
            sample.pitch = uint8_t(value);
        } else {
            sample.fraction = int16_t(RoundHalfAway(double(value) * 150.0 / 128.0));
        }
        return;
    }
    Problem("object edit of an unknown or unemulated parameter ignored");
}

void CEmulatedMidiSide::OnRequest(const std::vector<uint8_t>& m) {
    yamaha::ParameterRequest request;
    if (!yamaha::DecodeParameterRequest(m, request) || request.kind != yamaha::kObjectEdit) {
        Problem("malformed or unemulated parameter request ignored");
        return;
    }
    EmulatedSample* sample = Selected();
    const SampleParameterLayout* layout = SampleLayout(MidiModel(m_config.model));
    // A request for a missing object or parameter is read as answered by silence.
    if (sample == nullptr || layout == nullptr) return;
    const uint8_t n = uint8_t(m_config.midi.deviceNumber);
    std::vector<uint8_t> value;
    if (request.number == yamaha::ParameterNumber{0, 2, 0, 0, 0, 0}) {
        std::string name = sample->name.substr(0, yamaha::kNameLength);
        name.resize(yamaha::kNameLength, m_config.midi.namePad);
        value.assign(name.begin(), name.end());
    } else if (request.number == layout->keyLow.number) {
        value = yamaha::ValueBytes(sample->keyLow, 1);
    } else if (request.number == layout->keyHigh.number) {
        value = yamaha::ValueBytes(sample->keyHigh, 1);
    } else if (request.number == layout->originalKey.number) {
        value = yamaha::ValueBytes(sample->pitch, 1);
    } else if (request.number == layout->fineTune.number) {
        value = yamaha::ValueBytes(FineOf(*sample), 1);
    } else {
        return;
    }
    if (m_config.midi.replySelect) {
        std::string name = sample->name.substr(0, yamaha::kNameLength);
        name.resize(yamaha::kNameLength, m_config.midi.namePad);
        Send(yamaha::EncodeObjectSelect(n, name, yamaha::kTypeSample));
    }
    Send(yamaha::EncodeObjectEdit(n, request.number, value));
}
