#include "convert/ChannelLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

// One over the square root of two: a signal sent to both sides at this weight keeps its power.
constexpr float kMinus3dB = 0.70710678f;

struct Weights {
    float left;
    float right;
};

Weights WeightsOf(Speaker s) {
    switch (s) {
    case Speaker::FrontLeft:
    case Speaker::FrontLeftOfCenter:
        return {1.0f, 0.0f};
    case Speaker::FrontRight:
    case Speaker::FrontRightOfCenter:
        return {0.0f, 1.0f};
    case Speaker::FrontCenter:
    case Speaker::Mono:
        return {kMinus3dB, kMinus3dB};
    case Speaker::LowFrequency:
        return {0.0f, 0.0f};
    case Speaker::BackLeft:
    case Speaker::SideLeft:
    case Speaker::TopFrontLeft:
    case Speaker::TopBackLeft:
        return {kMinus3dB, 0.0f};
    case Speaker::BackRight:
    case Speaker::SideRight:
    case Speaker::TopFrontRight:
    case Speaker::TopBackRight:
        return {0.0f, kMinus3dB};
    // Half to each side is 0.7071 times 0.7071: lowered by 3 dB as a surround and by 3 dB again
    // for being shared by both sides.
    case Speaker::BackCenter:
    case Speaker::TopCenter:
    case Speaker::TopFrontCenter:
    case Speaker::TopBackCenter:
        return {0.5f, 0.5f};
    }
    return {0.0f, 0.0f};
}

} // namespace

std::vector<Speaker> FlacOrder(int channels) {
    using S = Speaker;
    switch (channels) {
    case 3:
        return {S::FrontLeft, S::FrontRight, S::FrontCenter};
    case 4:
        return {S::FrontLeft, S::FrontRight, S::BackLeft, S::BackRight};
    case 5:
        return {S::FrontLeft, S::FrontRight, S::FrontCenter, S::BackLeft, S::BackRight};
    case 6:
        return {S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency, S::BackLeft, S::BackRight};
    // Seven channels have one back centre and the surrounds at the sides; this is not the
    // eight-channel order with one left out.
    case 7:
        return {S::FrontLeft,  S::FrontRight, S::FrontCenter, S::LowFrequency,
                S::BackCenter, S::SideLeft,   S::SideRight};
    case 8:
        return {S::FrontLeft, S::FrontRight, S::FrontCenter, S::LowFrequency,
                S::BackLeft,  S::BackRight,  S::SideLeft,    S::SideRight};
    default:
        return {};
    }
}

// The centre stands between left and right, and the low-frequency channel comes last from six
// channels on. Taking FlacOrder for such a file would put the centre on the right and the right
// channel on both sides.
std::vector<Speaker> VorbisOrder(int channels) {
    using S = Speaker;
    switch (channels) {
    case 3:
        return {S::FrontLeft, S::FrontCenter, S::FrontRight};
    case 4:
        return {S::FrontLeft, S::FrontRight, S::BackLeft, S::BackRight};
    case 5:
        return {S::FrontLeft, S::FrontCenter, S::FrontRight, S::BackLeft, S::BackRight};
    case 6:
        return {S::FrontLeft, S::FrontCenter, S::FrontRight, S::BackLeft, S::BackRight, S::LowFrequency};
    case 7:
        return {S::FrontLeft, S::FrontCenter, S::FrontRight,  S::SideLeft,
                S::SideRight, S::BackCenter,  S::LowFrequency};
    case 8:
        return {S::FrontLeft, S::FrontCenter, S::FrontRight, S::SideLeft,
                S::SideRight, S::BackLeft,    S::BackRight,  S::LowFrequency};
    default:
        return {};
    }
}

// Weights are stored channel by channel, with the outputs of one channel side by side.
DownmixMatrix MakeDownmix(const std::vector<Speaker>& layout, int inChannels, int outChannels) {
    DownmixMatrix m;
    m.m_nOutChannels = outChannels;
    m.m_weights.assign(size_t(inChannels) * size_t(outChannels), 0.0f);
    if (layout.empty() || int(layout.size()) != inChannels) {
        // Equal shares add up to one: four channels get 0.25 each, so full scale on all of them
        // just reaches full scale.
        for (int c = 0; c < inChannels; ++c)
            for (int o = 0; o < outChannels; ++o)
                m.m_weights[size_t(c) * size_t(outChannels) + size_t(o)] = 1.0f / float(inChannels);
        return m;
    }
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    for (Speaker s : layout) {
        sumLeft += WeightsOf(s).left;
        sumRight += WeightsOf(s).right;
    }
    // Both sides are scaled by the louder one, which keeps the balance. For L R C LFE Lb Rb each
    // side sums to 2.414, so L ends at 0.414, C at 0.293 and LFE at 0.
    const float peak = std::max(sumLeft, sumRight);
    // A layout of nothing but low-frequency channels has a peak of zero; it becomes silence
    // instead of a division by zero.
    const float norm = peak > 0.0f ? 1.0f / peak : 0.0f;
    for (int c = 0; c < inChannels; ++c) {
        const Weights w = WeightsOf(layout[size_t(c)]);
        if (outChannels == 1) {
            // In the same example L gets 0.207, C 0.293 and Lb 0.146, and all the mono weights
            // together make 1.
            m.m_weights[size_t(c)] = 0.5f * (w.left + w.right) * norm;
        } else {
            // The step of two is fixed, so a known layout needs outChannels to be 1 or 2.
            m.m_weights[size_t(c) * 2] = w.left * norm;
            m.m_weights[size_t(c) * 2 + 1] = w.right * norm;
        }
    }
    return m;
}
