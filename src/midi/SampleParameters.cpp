#include "midi/SampleParameters.h"

namespace {

// The A4000/A5000 object-edit table for sample objects (type 16).
const SampleParameterLayout kA4000Layout = {
    {"key range low", {2, 11, 0, 0, 0, 0}, 1, true, -1, 127},
    {"key range high", {2, 10, 0, 0, 0, 0}, 1, false, 0, 128},
    {"original key", {2, 6, 0, 0, 0, 0}, 1, false, 0, 127},
    {"fine tune", {2, 8, 0, 0, 0, 0}, 1, true, -63, 63},
};

} // namespace

const SampleParameterLayout* SampleLayout(MidiSamplerModel model) {
    switch (model) {
    case MidiSamplerModel::A4000:
    case MidiSamplerModel::A5000:
        return &kA4000Layout;
    case MidiSamplerModel::A3000: // its object-edit table was never found in its manual
    case MidiSamplerModel::Unknown:
        break;
    }
    return nullptr;
}
