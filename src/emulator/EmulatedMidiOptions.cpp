#include <charconv>

#include "emulator/EmulatedMidiConfig.h"

namespace {

bool Number(const std::string& text, uint32_t max, uint32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value <= max;
}

} // namespace

bool ParseMidiOption(const std::string& name, const std::string& value, const std::string& where,
                     EmulatedMidiConfig& config, std::string& error) {
    error.clear();
    auto flag = [&](bool& field) {
        if (!value.empty() || !where.empty()) error = name + " takes no value";
        field = true;
        return true;
    };
    uint32_t number = 0;
    if (name == "midi-device") {
        if (value == "off")
            config.deviceNumber = -1;
        else if (Number(value, 15, number))
            config.deviceNumber = int(number);
        else
            error = "midi-device needs a number from 0 to 15, or off";
        return true;
    }
    if (name == "namepad") {
        if (value == "zero")
            config.namePad = '\0';
        else if (value == "space")
            config.namePad = ' ';
        else
            error = "namepad is zero or space";
        return true;
    }
    if (name == "crossing") {
        if (value == "clamp" || value == "ignore")
            config.crossingClamp = value == "clamp";
        else
            error = "crossing is clamp or ignore";
        return true;
    }
    if (name == "sdsname") {
        if (value == "plain" || value == "padded")
            config.sdsPlainName = value == "plain";
        else
            error = "sdsname is plain or padded";
        return true;
    }
    if (name == "sds-nak") {
        if (!Number(value, 0xFFFFFF, number)) error = "sds-nak needs a packet number";
        config.sdsNakPacket = number;
        return true;
    }
    if (name == "sds-allcall" || name == "sds-noallcall") {
        bool ignored = false;
        flag(ignored);
        config.sdsAllCall = name == "sds-allcall" ? 1 : 0;
        return true;
    }
    if (name == "identity8") return flag(config.identity8);
    if (name == "replyselect") return flag(config.replySelect);
    if (name == "protectedits") return flag(config.protectEdits);
    if (name == "sds-openloop") return flag(config.sdsOpenLoop);
    if (name == "smdimidi") return flag(config.smdiMidi);
    if (name == "midi-unplugged") return flag(config.unplugged);
    return false;
}
