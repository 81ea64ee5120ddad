/*
 * Maps the mix-down choices to their lower-case words and back, so that text from one direction
 * parses in the other.
 */
#include "convert/ConvertSettings.h"

bool ParseMixDown(const std::string& text, MixDown& out) {
    if (text == "none")
        out = MixDown::None;
    else if (text == "mono")
        out = MixDown::Mono;
    else if (text == "stereo")
        out = MixDown::Stereo;
    else if (text == "average")
        out = MixDown::Average;
    else
        return false;
    // Reached only on an exact match; unknown text returns earlier and leaves `out` unchanged.
    return true;
}

const char* MixDownText(MixDown mix) {
    switch (mix) {
    case MixDown::Mono:
        return "mono";
    case MixDown::Stereo:
        return "stereo";
    case MixDown::Average:
        return "average";
    case MixDown::None:
        break;
    }
    return "none";
}
